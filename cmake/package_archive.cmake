# Run by CPack after it wrote the archive: writes it again with
# cmake/reproducible_zip.py, entries in sorted order and with no time but
# CPACK_VELMORA_EPOCH. CPack archives the entries in the order the file system
# lists them and records their access and change times, which differ from one
# build to the next.
if(NOT CPACK_VELMORA_PYTHON)
  message(WARNING "No Python 3: the archive keeps CPack's order and times, and is not reproducible")
  return()
endif()
get_filename_component(staging ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_VELMORA_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.py ${package}
            ${staging} ${top} ${CPACK_VELMORA_EPOCH}
    RESULT_VARIABLE archived)
  if(NOT archived EQUAL 0)
    message(FATAL_ERROR "cannot write ${package}")
  endif()
endforeach()
