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

add_library(velmora SHARED ${velmora_def} velmora.rc)
target_link_libraries(velmora PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_core>"
                                      platform_dll_entry)
# --exclude-all-symbols: nothing but the three is exported by accident.
target_link_options(velmora PRIVATE -Wl,--kill-at -Wl,--exclude-all-symbols)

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
add_custom_command(TARGET velmora POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -k -d ${velmora_def} -D velmora.dll -l $<TARGET_LINKER_FILE:velmora>
  COMMENT "Import library for velmora.dll with the callers' decorated names"
  VERBATIM)
velmora_strip(velmora)
