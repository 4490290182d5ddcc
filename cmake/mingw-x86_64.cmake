# Cross-build for Windows on x86_64 with Debian's mingw-w64. The -posix compilers: the
# win32 thread model of GCC 12 has no std::mutex, and GoogleTest needs threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
