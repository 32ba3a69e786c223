# velto_add_vst3_bundle(<name> SOURCES ... [LIBS ...] [RESOURCES <dir>]
#                       [OUTPUT_DIRECTORY <dir>] [HELPERS <targets>]
#                       [GENERATED_RESOURCES <dir>] [GENERATED_BY <targets>])
#
# Builds a VST3 bundle the way Linux hosts expect it (OUTPUT_DIRECTORY defaults
# to the top of the build tree):
#   <dir>/<name>.vst3/Contents/x86_64-linux/<name>.so
#   <dir>/<name>.vst3/Contents/x86_64-linux/<helper>  (each HELPERS executable)
#   <dir>/<name>.vst3/Contents/Resources/   (a copy of RESOURCES, with the files
#                                            the GENERATED_BY targets wrote into
#                                            GENERATED_RESOURCES laid over it)
# The binary carries the module entry and the factory entry and exports nothing
# else. SOURCES must define the two class create functions (shell/plugin_classes.h).
function(velto_add_vst3_bundle name)
  cmake_parse_arguments(B "" "RESOURCES;OUTPUT_DIRECTORY;GENERATED_RESOURCES" "SOURCES;LIBS;HELPERS;GENERATED_BY"
                        ${ARGN})
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  set(contents ${B_OUTPUT_DIRECTORY}/${name}.vst3/Contents)
  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)

  add_library(${name} MODULE ${B_SOURCES})
  target_link_libraries(${name} PRIVATE velto_shell_module velto_options ${B_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${contents}/x86_64-linux
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${exports}
    -Wl,--no-undefined)

  # Mirrors the resource folder into the bundle on every build (a removed file
  # must not linger in the bundle); a missing folder leaves no Resources behind.
  add_custom_target(${name}_resources
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${B_RESOURCES} -DDESTINATION=${contents}/Resources
            -DGENERATED=${B_GENERATED_RESOURCES}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sync_resources.cmake
    VERBATIM)
  add_dependencies(${name} ${name}_resources)
  if(B_GENERATED_BY)
    add_dependencies(${name}_resources ${B_GENERATED_BY})
  endif()

  foreach(helper ${B_HELPERS})
    set_target_properties(${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${contents}/x86_64-linux)
    add_dependencies(${name} ${helper})
  endforeach()
endfunction()
