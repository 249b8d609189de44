pw_test(dial_run_test phonebook/dial_run_test.cpp LIBS pw_phonebook util)
add_dependencies(dial_run_test planwick Pwfile)
