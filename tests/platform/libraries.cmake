pw_test(libraries_test platform/libraries_test.cpp LIBS pw_platform)
add_dependencies(libraries_test planwick)
