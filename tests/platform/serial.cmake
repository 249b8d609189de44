pw_test(serial_test platform/serial_test.cpp LIBS pw_platform util)
