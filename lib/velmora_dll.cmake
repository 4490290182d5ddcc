# velmora.dll: the three exports at ordinals 1-3 under their plain names, a
# version resource and an entry point that does nothing.
#
# On i686 the exports are __stdcall, which the compiler names ECDSA_Sign@16 (the
# bytes of arguments the function removes). The .def file lists the decorated
# names with their ordinals, and --kill-at exports them under the plain names.
# The import library the linker writes then lacks the decorated names a caller's
# object files refer to, so dlltool -k writes it again from the same .def: it
# binds ECDSA_Sign@16 in the caller to the DLL's plain ECDSA_Sign.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VELMORA_KEYGEN_NAME ECDSA_Keygen@8)
  set(VELMORA_SIGN_NAME ECDSA_Sign@16)
  set(VELMORA_VERIFY_NAME ECDSA_Verify@16)
else()
  set(VELMORA_KEYGEN_NAME ECDSA_Keygen)
  set(VELMORA_SIGN_NAME ECDSA_Sign)
  set(VELMORA_VERIFY_NAME ECDSA_Verify)
endif()
set(velmora_def ${CMAKE_CURRENT_BINARY_DIR}/velmora.def)
configure_file(velmora.def.in ${velmora_def} @ONLY)

add_library(velmora SHARED ${velmora_def})
velmora_version_resource(velmora "velmora ECDSA signature library")
target_link_libraries(velmora PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_core>"
                                      platform_dll_entry)
# --exclude-all-symbols: nothing but the three is exported by accident.
target_link_options(velmora PRIVATE -Wl,--kill-at -Wl,--exclude-all-symbols)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_link_options(velmora PRIVATE -Wl,--gc-sections)
endif()

# No C or C++ runtime: the entry point is DllMain itself, which does nothing, so
# loading the DLL runs no start-up code, registers no TLS callback, constructor
# or exception handler, and allocates nothing. The DLL imports only what its own
# code calls. libgcc stays for the stack probe of frames over 4 KiB and 64-bit
# division on i686; nothing in it needs a runtime.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(velmora_entry _DllMain@12)
else()
  set(velmora_entry DllMain)
endif()
# A DLL has no console of its own: subsystem GUI, version 6.1 as everywhere.
target_link_options(velmora PRIVATE -nostdlib -Wl,--entry,${velmora_entry}
                                    -Wl,--subsystem,windows:6.1)
target_link_libraries(velmora PRIVATE kernel32 user32 bcrypt gcc)
set_target_properties(velmora PROPERTIES
  LINKER_LANGUAGE CXX
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a")
target_include_directories(velmora INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# Run in the library's folder with a relative name: dlltool names the archive's
# members and symbols after the path it is given, so an absolute one would put
# the build folder into the file.
add_custom_command(TARGET velmora POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -k -d ${velmora_def} -D velmora.dll -l $<TARGET_LINKER_FILE_NAME:velmora>
  WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:velmora>
  COMMENT "Import library for velmora.dll with the callers' decorated names"
  VERBATIM)

# The import library for Microsoft's linker (MSVC, clang-cl, and Delphi's
# tools), velmora.lib, from the same .def: its short import records bind
# _ECDSA_Sign@16 to the plain export on i686.
find_program(VELMORA_LLVM_DLLTOOL llvm-dlltool)
if(NOT VELMORA_LLVM_DLLTOOL)
  message(FATAL_ERROR "llvm-dlltool (Debian package llvm) is needed to write velmora.lib")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(velmora_lib_machine i386)
else()
  set(velmora_lib_machine i386:x86-64)
endif()
set(VELMORA_MSVC_IMPORT_LIBRARY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/velmora.lib)
add_custom_command(TARGET velmora POST_BUILD
  COMMAND ${VELMORA_LLVM_DLLTOOL} -m ${velmora_lib_machine} -k -d ${velmora_def} -D velmora.dll
          -l ${VELMORA_MSVC_IMPORT_LIBRARY}
  BYPRODUCTS ${VELMORA_MSVC_IMPORT_LIBRARY}
  COMMENT "Import library velmora.lib for Microsoft's linker"
  VERBATIM)
install(FILES ${VELMORA_MSVC_IMPORT_LIBRARY} ${velmora_def} DESTINATION ${CMAKE_INSTALL_LIBDIR})
velmora_strip(velmora)
