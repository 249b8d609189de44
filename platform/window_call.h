// A second start in a data folder the suite holds brings the suite's window to the front: the
// program showing that window listens on a Unix socket of the user's own (see
// platform/posix/instance_socket.h) and raises its window when called.
#pragma once

namespace pw::platform {

struct Configuration;

// Asks whichever of the suite's programs shows the window for the current folder to bring it to
// the front and give it the focus. True once it says it has; false when nobody holding the
// folder has a window (a run without one, a program that cannot be reached, a socket left by a
// holder that is gone) or no answer came within a short wait. Writes nothing anywhere.
bool CallOpenWindow(const Configuration& config);

}  // namespace pw::platform
