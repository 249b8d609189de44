# Bad input, failing disks, crashes and a second program in the folder.
pw_test(script_contract_test reliability/script_contract_test.cpp)
add_dependencies(script_contract_test planwick months)
pw_test(huge_file_test reliability/huge_file_test.cpp LIBS pw_notes)
add_dependencies(huge_file_test planwick Pwfile)
pw_test(folder_lock_test reliability/folder_lock_test.cpp)
add_dependencies(folder_lock_test planwick Pwfile)
