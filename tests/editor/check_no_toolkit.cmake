# cmake -DBINARY=<Voradez.so> -P check_no_toolkit.cmake
# Fails when the binary, or any library it loads, is a GUI toolkit or web engine.
execute_process(COMMAND ldd "${BINARY}" OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${BINARY}")
endif()
string(REGEX MATCHALL "lib(gtk|gdk|glib|gobject|gio|webkit|javascriptcore|soup|X11)[^ \n]*" found "${libraries}")
if(found)
  message(FATAL_ERROR "${BINARY} loads ${found}")
endif()
message(STATUS "no toolkit in ${BINARY}")
