// Ending a resident program's process, only when it is the very one that registered.
#pragma once

#include "platform/handler_registry.h"

namespace pw::platform {

// Sends SIGTERM to `who` when the process that now has its id is `who` itself, running as this
// user, and waits up to `wait_ms` for it to end. Returns true when it has ended.
bool EndProcess(const ProcessIdentity& who, int wait_ms);

}  // namespace pw::platform
