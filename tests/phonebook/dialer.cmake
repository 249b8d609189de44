pw_test(dialer_test phonebook/dialer_test.cpp LIBS pw_phonebook)
