// What one sync run plans before it writes anything: the records of the data folder it
// changes (as an import collects them), the files of each vdir it writes or removes, the
// status it leaves, and a line for every change.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "interchange/data_dir.h"
#include "interchange/sync_status.h"
#include "interchange/sync_vdir.h"

namespace pw::interchange {

// The report of a run: one line a change, and the closing count.
class SyncLog {
 public:
  explicit SyncLog(std::ostream& out) : out_(out) {}

  // "SIDE: VERB ITEM", SIDE "suite" or "vdir", VERB "added", "changed" or "removed".
  void Change(std::string_view side, std::string_view verb, const std::string& item);
  void Conflict(const std::string& what);
  // An item left alone this run, with why (it is tried again at the next run).
  void Skipped(const std::string& what);
  void Unchanged() { ++unchanged_; }
  void Summary(bool written);

 private:
  std::ostream& out_;
  int added_ = 0, changed_ = 0, removed_ = 0, conflicts_ = 0, skipped_ = 0, unchanged_ = 0;
};

// One vdir in a run.
struct SyncSide {
  std::string folder;
  SyncStatus status;  // as read; empty when there was none to be read
  std::map<std::string, VdirFile> files;
  std::map<std::string, std::optional<std::string>> writes;  // by name; nullopt: removed
  SyncStatus next;                                           // the status after the run

  // A file name for a new item of ours, from a UID ending in kUidDomain; the UID is made
  // unique when a file of that name is there or planned.
  std::string FreshUid(std::string uid, std::string_view extension) const;
};

// Plans the cards' sync: `dir` holds the phonebook as read (cards_read), `changes` gets the
// records to write.
void PlanCards(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log);

// Plans the sync of the day notes, reminders and alarms.
void PlanCalendar(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log);

// A label of at most about 40 characters, in quotes.
std::string QuotedLabel(const std::string& utf8);

}  // namespace pw::interchange
