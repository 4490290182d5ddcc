# Python 3 with the ecdsa module, for the tests that run python-ecdsa. The
# python3 first on PATH (a pyenv one, say) may lack the module where the
# system's has it (Debian: python3-ecdsa), so unless Python3_EXECUTABLE is
# given, the first of the two that has it is used.
function(velmora_python_has_ecdsa python result)
  execute_process(COMMAND "${python}" -c "import ecdsa" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
if(NOT Python3_EXECUTABLE)
  find_program(VELMORA_PATH_PYTHON3 NAMES python3 NO_CACHE)
  foreach(candidate IN ITEMS "${VELMORA_PATH_PYTHON3}" /usr/bin/python3)
    if(candidate AND EXISTS "${candidate}")
      velmora_python_has_ecdsa("${candidate}" has_ecdsa)
      if(has_ecdsa)
        set(Python3_EXECUTABLE "${candidate}" CACHE FILEPATH "Python 3 with the ecdsa module")
        break()
      endif()
    endif()
  endforeach()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
velmora_python_has_ecdsa("${Python3_EXECUTABLE}" has_ecdsa)
if(NOT has_ecdsa)
  message(FATAL_ERROR
    "The tests need Python 3 with the ecdsa module, and ${Python3_EXECUTABLE} has none. "
    "Install it (Debian: apt-get install python3-ecdsa; or pip install ecdsa) or point "
    "-DPython3_EXECUTABLE at an interpreter that has it.")
endif()
