/*
 * Runs one sync from start to end: it takes the data folder, reads the suite's data and each
 * requested vdir with its last status, lets the planners compare the three, and then carries out
 * what they decided. Calendar and cards each have a Side of their own, but share one set of suite
 * changes and one log. The planners fill in a side's writes and its next status, which WriteSide
 * then puts on disk. A dry run goes as far as the plan and its log, without taking the data
 * folder.
 */
#include "interchange/sync.h"

#include <cerrno>
#include <cstring>

#include "interchange/data_dir.h"
#include "interchange/output.h"
#include "interchange/sync_plan.h"
#include "platform/file_status.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"

namespace pw::interchange {
namespace {

std::string FullPath(const std::string& path) {
  std::optional<std::string> full = platform::FullPath(path);
  if (!full) throw OutputError{path, std::strerror(errno)};
  return std::move(*full);
}

// Entries are compared by position, so the same entries in another order count as different and
// only cost a rewrite.
bool SameStatus(const SyncStatus& a, const SyncStatus& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const StatusEntry &x = a.entries[i], &y = b.entries[i];
    if (x.place != y.place || x.file != y.file || x.uid != y.uid || x.suite != y.suite ||
        x.vdir != y.vdir || x.block != y.block || x.stamp != y.stamp) {
      return false;
    }
  }
  return true;
}

// rewrite_status has the status file written even when the entries compare equal, as when none
// existed and there is nothing to record.
struct Side {
  SyncSide sync;
  std::string status_path;
  bool rewrite_status = false;
};

void Prepare(Side& side, const std::string& folder, const std::string& data,
             const std::string& status_folder, std::string_view extension, std::ostream& out) {
  if (!platform::MakeFolder(folder)) throw OutputError{folder, std::strerror(errno)};
  side.sync.folder = FullPath(folder);
  // The status path is built from full paths, so it does not depend on how the vdir was spelled on
  // the command line.
  side.status_path = StatusPath(status_folder, data, side.sync.folder);
  const StatusRead read = ReadStatus(side.status_path, data, side.sync.folder, side.sync.status);
  KnownFiles known;
  for (const StatusEntry& e : side.sync.status.entries) known[e.file] = {e.stamp, e.vdir};
  side.sync.files = ReadVdirFolder(side.sync.folder, extension, known);
  switch (read) {
    case StatusRead::kRead:
      break;
    case StatusRead::kMissing:
      side.rewrite_status = true;
      break;
    case StatusRead::kDamaged:
      out << "pwconvert: the sync status " << side.status_path
          << " cannot be read; the items of both sides are paired by their texts\n";
      // Entries from a damaged status must not reach the planner, which would take them as proof
      // of what each side held last time.
      side.sync.status.entries.clear();
      side.rewrite_status = true;
      break;
  }
}

void WriteSide(Side& side, const std::string& data) {
  for (const auto& [name, text] : side.sync.writes) {
    // A text is the file's new content; an empty optional means the file is to be removed.
    if (text) {
      PutVdirFile(side.sync.folder, name, *text);
    } else {
      RemoveVdirFile(side.sync.folder, name);
    }
  }
  for (StatusEntry& e : side.sync.next.entries) {
    const auto file = side.sync.files.find(e.file);
    // A file just written has a new stamp, so it is taken from disk after the loop above; an
    // untouched file keeps the stamp found when the folder was read.
    if (side.sync.writes.count(e.file) != 0) {
      e.stamp = StampOf(side.sync.folder, e.file);
    } else if (file != side.sync.files.end()) {
      e.stamp = file->second.stamp;
    }
  }
  // The stamps have to be filled in by now, since SameStatus compares them too.
  if (side.rewrite_status || !SameStatus(side.sync.status, side.sync.next)) {
    WriteStatus(side.status_path, data, side.sync.folder, side.sync.next);
  }
}

}  // namespace

int Sync(const SyncRequest& request, const platform::Configuration& config, std::ostream& out,
         std::ostream& err) {
  if (!request.dry_run) {
    if (std::string refusal = platform::TakeDataFolder(config); !refusal.empty()) {
      // The refusal's full stop is dropped because the sentence goes on: "in use." becomes "in
      // use; nothing was synced".
      if (!refusal.empty() && refusal.back() == '.') refusal.pop_back();
      err << "pwconvert: " << refusal << "; nothing was synced, try again later.\n";
      return kFolderHeld;
    }
  }
  const std::string data = FullPath(".");
  const bool calendar = !request.ics_vdir.empty(), cards = !request.vcf_vdir.empty();
  DataDir dir = ReadDataDir(
      {.notes = calendar, .reminders = calendar, .alarms = calendar, .card_index = cards});
  if (cards) {
    ForEachCard([&](int32_t n, const phonebook::PhoneRecord& card) {
      // The end hint makes inserting cheap while card numbers rise; a number met twice keeps the
      // later card.
      dir.cards_read.insert_or_assign(dir.cards_read.end(), n, PackedCard(card));
    });
  }
  Side ics, vcf;
  const std::string status_folder = StatusFolder(config);
  if (calendar) Prepare(ics, request.ics_vdir, data, status_folder, ".ics", out);
  if (cards) Prepare(vcf, request.vcf_vdir, data, status_folder, ".vcf", out);

  SyncLog log(out);
  Changes changes;
  if (calendar) PlanCalendar(ics.sync, dir, changes, log);
  if (cards) PlanCards(vcf.sync, dir, changes, log);
  if (!request.dry_run) {
    // The suite first, then the files, then the status: a run cut short anywhere leaves
    // items whose two sides mean the same, which the next run only records.
    WriteChanges(dir, changes);
    if (calendar) WriteSide(ics, data);
    if (cards) WriteSide(vcf, data);
  }
  log.Summary(!request.dry_run);
  return 0;
}

}  // namespace pw::interchange
