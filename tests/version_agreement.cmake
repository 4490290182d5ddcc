# Every place that states velmora's version to a user says the project's
# version (project() in CMakeLists.txt): velmora.h's macros, the Python
# package's __version__ and the .NET project's <Version>. The installed
# velmora.pc, the CMake package and the DLL's version resource are made from the
# project's version; their tests compare them with it (tests/install,
# tests/windows).
# Usage: cmake -DSOURCE_DIR=... -DVERSION=MAJOR.MINOR.PATCH -P version_agreement.cmake
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" parts "${VERSION}")
if(NOT parts)
  message(FATAL_ERROR "the project's version '${VERSION}' is not MAJOR.MINOR.PATCH")
endif()
set(expected_MAJOR ${CMAKE_MATCH_1})
set(expected_MINOR ${CMAKE_MATCH_2})
set(expected_PATCH ${CMAKE_MATCH_3})
set(expected_STRING "\"${VERSION}\"")

set(differences "")
# expect(FILE REGEX EXPECTED WHAT): the first group of REGEX in FILE must be EXPECTED.
function(expect file regex expected what)
  file(READ ${SOURCE_DIR}/${file} text)
  if(NOT text MATCHES "${regex}")
    set(differences "${differences}\n  ${file}: no ${what}" PARENT_SCOPE)
  elseif(NOT CMAKE_MATCH_1 STREQUAL expected)
    set(differences "${differences}\n  ${file}: ${what} is ${CMAKE_MATCH_1}, not ${expected}"
        PARENT_SCOPE)
  else()
    message(STATUS "${file}: ${what} ${CMAKE_MATCH_1}")
  endif()
endfunction()

foreach(part MAJOR MINOR PATCH STRING)
  expect(lib/velmora.h "\n#define VELMORA_VERSION_${part} ([^\n]*)\n" "${expected_${part}}"
         VELMORA_VERSION_${part})
endforeach()
expect(bindings/python/velmora/__init__.py "\n__version__ = \"([^\"]*)\"\n" ${VERSION} __version__)
expect(bindings/dotnet/Velmora.csproj "<Version>([^<]*)</Version>" ${VERSION} "<Version>")

if(differences)
  message(FATAL_ERROR "not the project's version ${VERSION}:${differences}")
endif()
message(STATUS "all say ${VERSION}")
