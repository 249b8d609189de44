# The registry of resident handlers, with real processes as owners.
pw_test(handler_registry_test platform/handler_registry_test.cpp LIBS pw_screenkit)
