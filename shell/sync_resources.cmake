# cmake -DSOURCE=<dir> -DDESTINATION=<dir> [-DGENERATED=<dir>] -P sync_resources.cmake
# Makes DESTINATION an exact copy of SOURCE, or removes it when SOURCE is missing;
# then lays the build's generated files (GENERATED) over it.
file(REMOVE_RECURSE "${DESTINATION}")
if(SOURCE AND IS_DIRECTORY "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()
if(GENERATED AND IS_DIRECTORY "${GENERATED}")
  file(COPY "${GENERATED}/" DESTINATION "${DESTINATION}")
endif()
