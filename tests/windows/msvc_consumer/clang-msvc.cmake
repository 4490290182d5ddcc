# Clang from Debian building for Windows in Microsoft's style (an *-windows-msvc
# target, lld-link), with no Windows SDK: VELMORA_MSVC_TARGET is the target,
# i686-pc-windows-msvc or x86_64-pc-windows-msvc.
set(CMAKE_SYSTEM_NAME Windows)
if(VELMORA_MSVC_TARGET MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR x86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${VELMORA_MSVC_TARGET})
set(CMAKE_LINKER lld-link)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)
# No C runtime to link a test program against, nor the SDK's libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
