pw_test(presentation_test platform/presentation_test.cpp LIBS pw_platform)
