# Every configure preset a user can pick turns VELMORA_WERROR on (each inherits
# it from the hidden "base"), as CMake itself resolves the presets: the
# project's own builds keep warnings as errors while a plain configure does not.
# Usage: cmake -DSOURCE_DIR=... -P presets_werror.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --list-presets=configure WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n +\"[^\"]+\"" names "${listing}")
list(TRANSFORM names REPLACE "[\n \"]" "")
set(without "")
foreach(name IN LISTS names)
  execute_process(COMMAND ${CMAKE_COMMAND} -N --preset ${name} WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE variables COMMAND_ERROR_IS_FATAL ANY)
  if(NOT variables MATCHES "\n +VELMORA_WERROR=\"ON\"\n")
    list(APPEND without ${name})
  endif()
endforeach()
if(without OR NOT names)
  message(FATAL_ERROR "configure presets without VELMORA_WERROR ON: ${without} (of: ${names})")
endif()
message(STATUS "every configure preset sets VELMORA_WERROR ON: ${names}")
