# Checks that the shared kernel exports exactly its eleven prefixed entry points.
# Inputs: LIBRARY (the .so), PREFIX_HEADER (the generated kernel_prefix.h).
file(STRINGS "${PREFIX_HEADER}" prefix_line REGEX "#define VELTO_KERNEL_PREFIX ")
string(REGEX REPLACE ".*VELTO_KERNEL_PREFIX ([A-Za-z0-9_]+).*" "\\1" prefix "${prefix_line}")
if(NOT prefix MATCHES "^[a-z0-9_]+_[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]_$")
  message(FATAL_ERROR "unexpected kernel prefix '${prefix}'")
endif()

set(expected "")
foreach(name runtime_init set_panic_sink collect abi_version create input_view output_view
             push_event process reset destroy)
  list(APPEND expected "${prefix}${name}")
endforeach()
list(SORT expected)

execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\nexpected: ${expected}\nexported: ${exported}")
endif()
list(LENGTH exported count)
message(STATUS "${count} entry points exported with prefix ${prefix}")
