# What `cmake --install` puts under the prefix:
#   bin/        velmora, sha1check_long, sha1check_short, rc4vectors (velmora.dll on Windows)
#   lib/        libvelmora.so.1.1.0 and its links (on Windows the import libraries
#               libvelmora.dll.a and velmora.lib, and velmora.def),
#               cmake/velmora/ (find_package) and pkgconfig/velmora.pc
#   include/    velmora.h
#   share/      velmora/ (the NIST vector files the checkers read), man/man1/velmora.1 (not
#               on Windows)
include(CMakePackageConfigHelpers)

set(VELMORA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/velmora)

install(TARGETS velmora EXPORT velmoraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/lib/velmora.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The velmora program finds the library relative to itself, so the installed tree
# works wherever it is unpacked; the build tree keeps its own RPATH.
file(RELATIVE_PATH velmora_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(velmora_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${velmora_bin_to_lib}")
install(TARGETS velmora_cli sha1check_long sha1check_short rc4vectors
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/testdata/nist/SHA1LongMsg.txt
              ${PROJECT_SOURCE_DIR}/testdata/nist/SHA1ShortMsg.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
if(NOT WIN32)  # no man pages on Windows
  install(FILES ${PROJECT_SOURCE_DIR}/tools/velmora/velmora.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# find_package(velmora) gives the imported target velmora::velmora; on Windows
# with velmora.lib as its import library for links in Microsoft's style.
install(EXPORT velmoraTargets NAMESPACE velmora:: DESTINATION ${VELMORA_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/velmoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velmoraConfig.cmake
  INSTALL_DESTINATION ${VELMORA_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velmoraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velmoraConfig.cmake
              ${PROJECT_BINARY_DIR}/velmoraConfigVersion.cmake
        DESTINATION ${VELMORA_PACKAGE_DIR})

# velmora.pc names its folders relative to its own place (${pcfiledir}), so a
# tree installed with `cmake --install --prefix` elsewhere still resolves.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VELMORA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(VELMORA_PC_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
  set(VELMORA_PC_INCLUDEDIR ${CMAKE_INSTALL_FULL_INCLUDEDIR})
else()
  file(RELATIVE_PATH velmora_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" velmora_pc_to_prefix "${velmora_pc_to_prefix}")
  set(VELMORA_PC_PREFIX "\${pcfiledir}/${velmora_pc_to_prefix}")
  set(VELMORA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(VELMORA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.pc.in ${PROJECT_BINARY_DIR}/velmora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velmora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
