pw_test(interchange_formats_test interchange/formats_test.cpp LIBS pw_interchange)
pw_test(pwconvert_test interchange/pwconvert_test.cpp LIBS pw_interchange)
add_dependencies(pwconvert_test pwconvert Pwfile)
