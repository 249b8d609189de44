# The resident alarm and unhook: the decision of what is due, unhook over the registry, and the
# built programs on a private session bus with a stand-in notification service.
pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
add_executable(notify_recorder alarms/notify_recorder.cpp)
target_link_libraries(notify_recorder PRIVATE PkgConfig::LIBSYSTEMD)

pw_test(alarm_due_test alarms/alarm_due_test.cpp LIBS pw_resident)
pw_test(unhook_test alarms/unhook_test.cpp LIBS pw_resident)
pw_test(alarm_test alarms/alarm_test.cpp LIBS pw_resident)
target_compile_definitions(alarm_test PRIVATE NOTIFY_RECORDER="$<TARGET_FILE:notify_recorder>")
add_dependencies(alarm_test alarm unhook notify_recorder)
pw_test(alarmctl_resident_test alarms/alarmctl_resident_test.cpp LIBS pw_resident pw_screenkit)
target_compile_definitions(alarmctl_resident_test PRIVATE
  NOTIFY_RECORDER="$<TARGET_FILE:notify_recorder>")
add_dependencies(alarmctl_resident_test alarmctl alarm unhook notify_recorder)
