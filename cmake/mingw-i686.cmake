# Cross-build for Windows on i686 with Debian's mingw-w64. The -posix compilers: the
# win32 thread model of GCC 12 has no std::mutex, and GoogleTest needs threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORA_MINGW_TRIPLE i686-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
