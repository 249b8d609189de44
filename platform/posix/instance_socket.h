// The suite's window for a data folder, reachable by a second start there. The program holding
// the folder listens on a Unix socket in the user's private runtime folder (the handler
// registry's, which must be the user's own and closed to others), named after the data folder's
// device and inode, from the time it first opens a window. The listening socket belongs to the
// process as the folder's lock does; a program started and waited for inherits it
// (PLANWICK_WINDOW_SOCKET names the descriptor), so whichever of them shows the window at the
// moment takes the call. A caller is answered only when it runs as the same user.
//
// The exchange: the caller connects and writes "raise\n"; the window's program raises its
// window and writes "raised\n" back.
#pragma once

#include <string>

namespace pw::platform {

struct Configuration;

// The socket's path for the folder with device `device` and inode `inode` in the runtime folder
// `runtime`.
std::string WindowSocketPath(const std::string& runtime, unsigned long long device,
                             unsigned long long inode);

// This process's listening socket, made or found once: the one its starter handed down when it
// listens for the current folder, else, when this process holds the folder's lock of its own, a
// new one in place of whatever a holder before it left there. -1 when there is neither, or
// the runtime folder is not the user's own. It is not to be closed.
int WindowCallListener(const Configuration& config);

// The listening socket to hand to a program started and waited for; -1 when none.
int HeldWindowCallListener();

// Takes one waiting call from `listener` (a non-blocking socket): a connection of this user's
// that asks for the window, read within a short wait that `stop` becoming readable cuts short.
// -1 when there is none, it is another user's, it asks for something else, or its caller has
// already given up.
int AcceptWindowCall(int listener, int stop);

// Tells the caller the window is in front, and hangs up.
void AnswerWindowCall(int call);

}  // namespace pw::platform
