// unhook: takes the resident alarm out of memory. It prints nothing and always ends with 0.
#include "alarms/resident_hooks.h"
#include "platform/configuration.h"

int main() {
  try {
    pw::alarms::Unhook(*pw::platform::OpenHandlerRegistry(pw::platform::Configuration::Read()));
  } catch (...) {
  }
  return 0;
}
