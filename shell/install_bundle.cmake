# cmake -DBUNDLE=<path/Name.vst3> [-DDESTINATION=<dir>] -P install_bundle.cmake
# Installs a built bundle for the current user (~/.vst3 unless DESTINATION is
# given), replacing an earlier copy as a whole.
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
  message(FATAL_ERROR "no bundle at '${BUNDLE}'")
endif()
if(NOT DESTINATION)
  if(NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "")
    message(FATAL_ERROR "HOME is not set; pass -DDESTINATION=<dir>")
  endif()
  set(DESTINATION "$ENV{HOME}/.vst3")
endif()
get_filename_component(name "${BUNDLE}" NAME)
file(MAKE_DIRECTORY "${DESTINATION}")
file(REMOVE_RECURSE "${DESTINATION}/${name}")
file(COPY "${BUNDLE}" DESTINATION "${DESTINATION}")
message(STATUS "Installed ${name} to ${DESTINATION}")
