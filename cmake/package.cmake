# The release archive of a Windows build, one per architecture: `cpack` in the
# build folder writes velmora-VERSION-win32.zip (or -win64) with the installed
# tree (the DLL, both import libraries and the .def, the header, the programs,
# the CMake package and velmora.pc, the NIST files), the bindings, README.md with
# the examples and documents it links to, LICENSE and SHA256SUMS. Two builds of
# one commit give the same bytes: the files are reproducible
# (cmake/windows.cmake), cmake/package_files.cmake writes the sums in a fixed
# order, and cmake/package_archive.cmake writes the archive again with sorted
# entries and one time (needs Python 3).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/SECURITY.md
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md")
# Named one by one: whatever else lies in those folders (their tests, what pip
# leaves behind) stays out.
foreach(file IN ITEMS
    bindings/python/pyproject.toml bindings/python/velmora/__init__.py bindings/python/velmora/py.typed
    bindings/dotnet/Velmora.cs bindings/dotnet/Velmora.csproj bindings/dotnet/Velmora.dll.config
    bindings/pascal/velmora.pas
    examples/cmake/CMakeLists.txt examples/cmake/sign_and_verify.cpp
    examples/pkg-config/sign_and_verify.c examples/python/velmora_example.py
    examples/dotnet/Example.cs examples/pascal/example.pas)
  get_filename_component(folder ${file} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${file} DESTINATION ${folder})
endforeach()

# The time of every entry: SOURCE_DATE_EPOCH when set, else the commit's time,
# else 1980-01-02 (a ZIP cannot hold an earlier one).
set(velmora_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(velmora_epoch STREQUAL "")
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE velmora_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(velmora_epoch "")
    endif()
  endif()
endif()
if(NOT velmora_epoch MATCHES "^[0-9]+$" OR velmora_epoch LESS 315619200)
  set(velmora_epoch 315619200)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_SYSTEM_NAME win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_VELMORA_EPOCH ${velmora_epoch})
find_package(Python3 COMPONENTS Interpreter QUIET)
set(CPACK_VELMORA_PYTHON "${Python3_EXECUTABLE}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_archive.cmake)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
