# Windows builds run their programs here under wine, with one wine prefix per
# build folder. Whether wine can run them is decided now, once, so the tests
# that need it are either all there or replaced by one test that says why not.
#
# Sets VELMORA_WINE_RUNS (ON/OFF), VELMORA_WINE_SKIP_REASON, VELMORA_WINE (the
# loader of the build's width), VELMORA_WINE_SERVER, VELMORA_WINE_ENV (the
# environment every wine call gets) and CMAKE_CROSSCOMPILING_EMULATOR.
#
# Also makes the files of a Windows build reproducible: two builds of one commit
# in two folders give the same bytes.

set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(wine_arch win32)
  set(wine_loader_name wine)
  set(wine_server_name wineserver32)
else()
  set(wine_arch win64)
  set(wine_loader_name wine64)
  set(wine_server_name wineserver64)
endif()

# Debian keeps the loaders and servers of both widths here; the 32-bit ones come
# from wine32:i386. The tests call the loader of their width directly: the `wine`
# script picks the 32-bit loader whenever wine32 is installed, and that fails
# with "Exec format error" where the kernel runs no 32-bit code, even for a
# 64-bit program. The server that starts a new prefix decides its width, so a
# win32 prefix needs the 32-bit server.
unset(VELMORA_WINE CACHE)  # older build folders cached the `wine` script here
find_program(VELMORA_WINE ${wine_loader_name} PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
find_program(VELMORA_WINE_SERVER NAMES ${wine_server_name} wineserver PATHS /usr/lib/wine NO_CACHE)
# No Mono or Gecko: nothing here needs them, and a new prefix would try to fetch
# them. WINELOADER: the loader wine starts further processes (wineboot's) with.
set(VELMORA_WINE_ENV WINEPREFIX=${VELMORA_WINE_PREFIX} WINEARCH=${wine_arch} WINEDEBUG=-all
                     WINEDLLOVERRIDES=mscoree,mshtml= WINELOADER=${VELMORA_WINE})

set(VELMORA_WINE_SKIP_REASON "")
if(NOT VELMORA_WINE_SERVER)
  set(VELMORA_WINE_SKIP_REASON "wine is not installed")
elseif(NOT VELMORA_WINE)
  set(VELMORA_WINE_SKIP_REASON "wine has no ${wine_arch} loader (/usr/lib/wine/${wine_loader_name})")
elseif(wine_arch STREQUAL "win32")
  # Some kernels run no 32-bit x86 code at all. A three-instruction i386 program
  # (exit status 42) tells, with nothing but binutils.
  set(probe ${CMAKE_BINARY_DIR}/i386-probe)
  file(MAKE_DIRECTORY ${probe})
  file(WRITE ${probe}/exit42.s
       ".globl _start\n_start:\n movl $1, %eax\n movl $42, %ebx\n int $0x80\n")
  execute_process(
    COMMAND as --32 exit42.s -o exit42.o
    WORKING_DIRECTORY ${probe} RESULT_VARIABLE assembled OUTPUT_QUIET ERROR_QUIET)
  if(assembled EQUAL 0)
    execute_process(COMMAND ld -m elf_i386 exit42.o -o exit42
                    WORKING_DIRECTORY ${probe} RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT assembled EQUAL 0 OR NOT linked EQUAL 0)
    set(VELMORA_WINE_SKIP_REASON "binutils cannot build the 32-bit probe program")
  else()
    execute_process(COMMAND ${probe}/exit42 RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 42)
      set(VELMORA_WINE_SKIP_REASON "this machine's kernel does not run 32-bit x86 code")
    endif()
  endif()
endif()

if(VELMORA_WINE_SKIP_REASON STREQUAL "")
  set(VELMORA_WINE_RUNS ON)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env ${VELMORA_WINE_ENV} ${VELMORA_WINE})
  set(probe_result "${wine_arch} programs run under wine (${VELMORA_WINE})")
else()
  set(VELMORA_WINE_RUNS OFF)
  set(probe_result "${wine_arch} programs do not run here: ${VELMORA_WINE_SKIP_REASON}; \
only the static checks of the Windows files run")
endif()
message(STATUS "${probe_result}")
file(WRITE ${CMAKE_BINARY_DIR}/wine-probe.txt "${probe_result}\n")

# No time stamp in the PE headers (the checksum, computed over the file, then
# follows), and no folder names in the debug files, whose checksum the stripped
# files carry. The build folder is named last: it may lie inside the source.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=source
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# velmora_strip(TARGET): the release file ships stripped of its symbols, which go
# to TARGET_FILE.debug beside it (named in the stripped file, for debuggers).
# objcopy writes the time of day into a PE header unless SOURCE_DATE_EPOCH says
# otherwise; 0, as the linker's --no-insert-timestamp.
function(velmora_strip target)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    return()
  endif()
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    COMMENT "Stripping $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()

# Every file's version resource comes from the project's version: the file
# version is the release (1.1.0 gives 1.1.0.0, the text "1.1"), the product
# version the interface's generation, its major number (1.0.0.0, "1.0"), as the
# soname of the Linux library.
set(VELMORA_FILE_VERSION_WORDS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VELMORA_FILE_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(NOT PROJECT_VERSION_PATCH EQUAL 0)
  string(APPEND VELMORA_FILE_VERSION_TEXT ".${PROJECT_VERSION_PATCH}")
endif()
set(VELMORA_PRODUCT_VERSION_WORDS "${PROJECT_VERSION_MAJOR},0,0,0")
set(VELMORA_PRODUCT_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0")

# velmora_version_resource(TARGET DESCRIPTION): TARGET gets a version resource.
function(velmora_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(resource_type VFT_DLL)
    set(suffix .dll)
  else()
    set(resource_type VFT_APP)
    set(suffix .exe)
  endif()
  get_target_property(resource_name ${target} OUTPUT_NAME)
  if(NOT resource_name)
    set(resource_name ${target})
  endif()
  set(resource_file ${resource_name}${suffix})
  set(resource_description "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
