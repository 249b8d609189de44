# What a first run in a fresh home makes, and who may read it.
pw_test(private_files_test e2e/private_files_test.cpp)
add_dependencies(private_files_test planwick Pwfile pwconvert)
