// A two-way sync of the data folder with a calendar vdir and an address book vdir (folders of
// one .ics or .vcf file an item, as vdirsyncer keeps them): every item changed, added or
// removed on one side since the last run is changed, added or removed on the other; an item
// changed on both sides keeps both texts.
#pragma once

#include <ostream>
#include <string>

namespace pw::platform {
struct Configuration;
}

namespace pw::interchange {

struct SyncRequest {
  std::string ics_vdir, vcf_vdir;  // empty: not synced
  bool dry_run = false;
};

// The exit code of a sync that found the data folder held by another program.
inline constexpr int kFolderHeld = 75;

// Syncs the data folder, the current directory. Prints a line for every change and a closing
// count on `out`. Returns 0, or kFolderHeld after saying so on `err` with nothing changed.
// The status files are kept where `config` says (StatusFolder). Throws DataError, OutputError
// and platform::RuntimeError.
int Sync(const SyncRequest& request, const platform::Configuration& config, std::ostream& out,
         std::ostream& err);

}  // namespace pw::interchange
