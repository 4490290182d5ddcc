# Run by `cmake --install` once the prefix is certain: writes velmora/_installed.py
# into the installed package, naming the library relative to the package's folder.
# Set beforehand: VELMORA_PYTHON_PACKAGE (the package's folder, absolute or
# relative to the prefix), VELMORA_PYTHON_LIBRARY (the library, relative to the
# prefix) and VELMORA_PYTHON_LOCATION_FILE (where to write the file first).
set(package "${VELMORA_PYTHON_PACKAGE}")
if(NOT IS_ABSOLUTE "${package}")
  set(package "${CMAKE_INSTALL_PREFIX}/${package}")
endif()
file(RELATIVE_PATH library "${package}" "${CMAKE_INSTALL_PREFIX}/${VELMORA_PYTHON_LIBRARY}")
file(WRITE "${VELMORA_PYTHON_LOCATION_FILE}"
     "# Written by CMake's install: the library installed with this package.\nLIBRARY = \"${library}\"\n")
file(INSTALL "${VELMORA_PYTHON_LOCATION_FILE}" DESTINATION "${package}")
