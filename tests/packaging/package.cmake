# The Debian package, built by CPack and run from where dpkg-deb unpacks it. ./test points it at
# the optimised build it makes beside the test build, the one ./package packs.
set(PW_PACKAGE_BUILD ${CMAKE_BINARY_DIR} CACHE PATH "Build tree whose Debian package is tested")
add_test(NAME package_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${PW_PACKAGE_BUILD})
set_tests_properties(package_test PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
