# The alarm file and alarmctl.
pw_test(alarm_file_test alarms/alarm_file_test.cpp LIBS pw_alarm_file)
pw_test(alarm_control_test alarms/alarm_control_test.cpp LIBS pw_alarmctl)
pw_test(alarm_rules_test alarms/alarm_rules_test.cpp LIBS pw_screenkit)
pw_test(alarmctl_test alarms/alarmctl_test.cpp)
add_dependencies(alarmctl_test alarmctl)
add_dependencies(alarmctl_test planwick Pwfile)
