// The sync status: what a sync left in step, item by item, so that the next run can tell on
// which side an item changed since. It lives outside the data folder, in
// ${XDG_STATE_HOME:-~/.local/state}/planwick/sync/, one file for each pair of a data folder
// and a vdir, named by both folders' full paths, which the file holds too. It is written whole
// under a fresh name and renamed into place; a status that is missing, not whole or not for
// these folders is not used, and the items are paired again by their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw::platform {
struct Configuration;
}

namespace pw::interchange {

struct StatusEntry {
  // Where the item lies in the suite: "note YYYYMMDD" (a day's note), "fold YYYYMMDD" (a
  // further event of that day, whose text the day's note holds as a block of rows),
  // "reminder N", "alarm N", "card N" (numbers from 1).
  std::string place;
  std::string file;  // its file in the vdir
  std::string uid;
  uint64_t suite = 0, vdir = 0;  // a hash of each side as last synced
  std::string block;             // a fold's rows, joined by line feeds (code page 437)
  // The file's modification time, size and inode as last seen: while they stay, the file is
  // taken as unchanged without being read.
  std::string stamp;
};

struct SyncStatus {
  std::vector<StatusEntry> entries;
};

// A stable 64-bit hash (FNV-1a) of bytes.
uint64_t HashOf(std::string_view bytes);

// Where the status files are kept: $XDG_STATE_HOME/planwick/sync, by default under
// ~/.local/state.
std::string StatusFolder(const platform::Configuration& config);

// The status file in `folder` of a data folder and a vdir (both full paths).
std::string StatusPath(const std::string& folder, const std::string& data, const std::string& vdir);

enum class StatusRead { kRead, kMissing, kDamaged };
StatusRead ReadStatus(const std::string& path, const std::string& data, const std::string& vdir,
                      SyncStatus& status);

// Writes the status whole (its folder made when missing). Throws platform::RuntimeError.
void WriteStatus(const std::string& path, const std::string& data, const std::string& vdir,
                 const SyncStatus& status);

}  // namespace pw::interchange
