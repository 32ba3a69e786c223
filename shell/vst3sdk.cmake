# Steinberg's VST3 SDK as Debian installs it (package juce-modules-source-data).
# Its sources are compiled from where they are installed, never copied into the
# repository. The installed copy lacks the plug-in factory, the processor base and
# the module entry helpers; our own layer in shell/sdk supplies them.
set(VELTO_VST3SDK_DIR
    /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
    CACHE PATH "Root of the installed VST3 SDK")

if(NOT EXISTS ${VELTO_VST3SDK_DIR}/pluginterfaces/base/funknown.h)
  message(FATAL_ERROR "VST3 SDK not found at ${VELTO_VST3SDK_DIR}; run tools/install-deps.sh")
endif()

set(_sdk ${VELTO_VST3SDK_DIR})
set(VELTO_VST3SDK_SOURCES
  ${_sdk}/pluginterfaces/base/conststringtable.cpp
  ${_sdk}/pluginterfaces/base/coreiids.cpp
  ${_sdk}/pluginterfaces/base/funknown.cpp
  ${_sdk}/pluginterfaces/base/ustring.cpp
  ${_sdk}/base/source/baseiids.cpp
  ${_sdk}/base/source/fbuffer.cpp
  ${_sdk}/base/source/fdebug.cpp
  ${_sdk}/base/source/fobject.cpp
  ${_sdk}/base/source/fstreamer.cpp
  ${_sdk}/base/source/fstring.cpp
  ${_sdk}/base/source/updatehandler.cpp
  ${_sdk}/base/thread/source/flock.cpp
  ${_sdk}/public.sdk/source/common/memorystream.cpp
  ${_sdk}/public.sdk/source/common/pluginview.cpp
  ${_sdk}/public.sdk/source/vst/vstbus.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
  ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
  ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
  ${_sdk}/public.sdk/source/vst/vstparameters.cpp
  ${_sdk}/public.sdk/source/vst/vstpresetfile.cpp
  ${_sdk}/public.sdk/source/vst/hosting/hostclasses.cpp
  ${_sdk}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp
)

# Two files of ours complete it: the editor-side interface ids, which the
# installed headers declare but no installed source defines (the edit controller
# needs them to link), and the assertion hook of development builds.
add_library(velto_vst3sdk STATIC
  ${VELTO_VST3SDK_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/sdk/gui_iids.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sdk/debug_hooks.cpp
)
target_include_directories(velto_vst3sdk SYSTEM PUBLIC ${_sdk})
target_compile_definitions(velto_vst3sdk PUBLIC
  $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
# The SDK's own warnings are not ours to fix.
set_source_files_properties(${VELTO_VST3SDK_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
target_link_libraries(velto_vst3sdk PRIVATE velto_options PUBLIC Threads::Threads)
target_link_options(velto_vst3sdk INTERFACE "LINKER:--undefined=velto_sdk_debug_hooks")
unset(_sdk)
