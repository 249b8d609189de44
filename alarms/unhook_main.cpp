// unhook: takes the resident alarm out of memory. It prints nothing and always ends with 0.
#include "alarms/resident_hooks.h"

int main() {
  try {
    pw::alarms::Unhook(*pw::platform::OpenHandlerRegistry());
  } catch (...) {
  }
  return 0;
}
