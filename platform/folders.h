// Folders: what they hold, making them, removing a file from one, and the program's current one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_status.h"

namespace pw::platform {

struct FolderEntry {
  std::string name;
  FileKind kind = FileKind::kUnknown;  // as the folder tells, a link not followed
};

// Whether `folder` is a folder of the user's own that nobody else may enter (not a link): only
// such a folder holds what no other user may plant or read, as the runtime folder must.
bool IsPrivateFolder(const std::string& folder);

// The entries of `folder` without "." and "..", in the folder's own order; false with errno
// set when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Makes the folder `path` with permissions `mode` whatever the umask (the user's alone unless
// asked otherwise); true also when something stands there already, which keeps its own. False
// with errno set.
bool MakeFolder(const std::string& path, unsigned mode = 0700);

// Makes the folder `path` and every folder above it that is missing, as mkdir -p does, each
// as MakeFolder makes it; false with errno set (ENOTDIR when something else stands in the
// way).
bool MakeFolders(const std::string& path, unsigned mode = 0700);

// Removes the name `path` from its folder; false with errno set.
bool RemoveFile(const std::string& path);

// The program's current folder; nullopt with errno set.
std::optional<std::string> CurrentFolder();
// Makes `path` the program's current folder; false with errno set.
bool EnterFolder(const std::string& path);

// The folder the running program's file lies in, links resolved; empty when it cannot be
// told. The suite's programs and pwconvert's module are installed together there.
std::string ProgramFolder();

}  // namespace pw::platform
