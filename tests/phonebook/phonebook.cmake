# The phonebook's screens: the loop's rules, and the built planwick driven by scripts.
pw_test(phone_rules_test phonebook/phone_rules_test.cpp LIBS pw_phonebook)
pw_test(phonebook_test phonebook/phonebook_test.cpp LIBS pw_phonebook)
add_dependencies(phonebook_test planwick Pwfile)
