pw_test(file_io_test platform/file_io_test.cpp LIBS pw_notes)
