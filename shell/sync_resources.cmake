# cmake -DSOURCE=<dir> -DDESTINATION=<dir> -P sync_resources.cmake
# Makes DESTINATION an exact copy of SOURCE, or removes it when SOURCE is missing.
file(REMOVE_RECURSE "${DESTINATION}")
if(SOURCE AND IS_DIRECTORY "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()
