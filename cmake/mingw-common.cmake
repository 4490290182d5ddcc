# What both mingw-w64 toolchains share; each sets VELMORA_MINGW_TRIPLE first.
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${VELMORA_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${VELMORA_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The oldest Windows the files run on is Windows 7 (6.1): BCryptGenRandom with
# the system's preferred generator needs it, the export lock (an SRWLOCK) Vista.
# The headers then declare nothing newer, so a newer call fails to compile, and
# the PE headers say the same.
set(VELMORA_WINDOWS_VERSION_FLAGS "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_C_FLAGS_INIT "${VELMORA_WINDOWS_VERSION_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VELMORA_WINDOWS_VERSION_FLAGS}")
set(CMAKE_RC_FLAGS_INIT "${VELMORA_WINDOWS_VERSION_FLAGS}")
set(velmora_pe_version "-Wl,--major-os-version,6,--minor-os-version,1")
string(APPEND velmora_pe_version " -Wl,--major-subsystem-version,6,--minor-subsystem-version,1")

# libgcc, libstdc++ and winpthread go into every program: each imports only DLLs
# of Windows itself, so nothing else ships beside them. (velmora.dll links no
# runtime at all: lib/velmora_dll.cmake.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${velmora_pe_version}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static ${velmora_pe_version}")
