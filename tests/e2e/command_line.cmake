# --help and --version of every program, run as built.
pw_test(command_line_test e2e/command_line_test.cpp)
add_dependencies(command_line_test planwick alarmctl unhook labeler months Pwfile alarm pwconvert)
