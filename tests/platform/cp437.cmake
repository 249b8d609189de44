pw_test(cp437_test platform/cp437_test.cpp LIBS pw_platform)
