# velmora_skipped_test(NAME REASON): a test that cannot run in this build still
# appears, says why in one line ("skipped: REASON") and counts as skipped, never
# as passed. GoogleTest cases that skip while running use GTEST_SKIP, whose
# marker gtest_discover_tests recognises.
function(velmora_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()
