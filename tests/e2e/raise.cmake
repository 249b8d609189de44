# A second start where the suite is open brings its window to the front (a real window, Xvfb).
add_test(NAME raise_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/raise_test.sh $<TARGET_FILE:planwick>)
set_tests_properties(raise_test PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
