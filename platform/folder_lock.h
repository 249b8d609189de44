// One writer per data folder. A program that writes the data folder holds a kernel lock on the
// folder itself (flock on its directory, so that nothing is created in it) while it runs; a
// second one there is turned away before it touches anything. A program started from the
// holder's menus and waited for takes the holder's lock over the descriptor it inherits
// (PLANWICK_FOLDER_LOCK names it and the holder), directly or through a .BAT the holder runs;
// nothing else inherits it. The hand-over holds only while the holder waits: such a program
// ends when its parent does, and the holder takes the lock back on a fresh descriptor after
// the wait. A holder that crashes loses its lock with its process, so it never blocks anyone.
#pragma once

#include <string>

namespace pw::platform {

struct Configuration;

// Takes the current folder for this program. When another program of the suite holds it,
// returns the one sentence that says so (empty when the folder is ours). A folder whose lock
// cannot be had for another reason (a file system without locks) is used unlocked. A fresh
// holder removes the unfinished files a crash left.
std::string TakeDataFolder(const Configuration& config);

// TakeDataFolder for a program's main: a refusal goes to stderr and false is returned, and
// the program then ends with exit code 1 before it touches anything.
bool HoldDataFolder(const Configuration& config);

// Whether this process may finish writes in the folder holding `path`: it holds the folder,
// or nobody does (then it holds it until ReleaseFolderProbe). Another program holding the
// folder finishes its own writes.
bool MayWriteFolderOf(const std::string& path, int& probe);
void ReleaseFolderProbe(int probe);

// The descriptor of the folder's lock, to hand to a program started and waited for; -1 when
// none is held.
int HeldFolderDescriptor();

// Whether this process holds the folder's lock of its own, not as a program started from the
// holder's menus.
bool HoldsDataFolderAsOwner();

// After a started program has ended: the lock is taken again on a fresh descriptor, so that
// whatever the program left running in the background no longer holds the folder.
void RenewFolderLock();

}  // namespace pw::platform
