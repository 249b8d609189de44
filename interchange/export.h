// An export: the day notes, reminders and alarms as events, and the cards that are not blank
// as vCards or CSV records, each with a UID that stays the same for the same record.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "interchange/calendar.h"
#include "interchange/data_dir.h"

namespace pw::interchange {

struct ExportTargets {
  std::string ics, ics_vdir, vcf, vcf_vdir, csv;  // empty: not asked for
  bool Calendar() const { return !ics.empty() || !ics_vdir.empty(); }
  bool Cards() const { return !vcf.empty() || !vcf_vdir.empty() || !csv.empty(); }
};

// The events of the suite's day notes, reminders and alarms. Records that hold no date are
// named in `notes`.
std::vector<OutEvent> EventsOf(const DataDir& dir, std::vector<std::string>& notes);

// The UID of a card: its number and its first two fields, so that another card taking a
// deleted card's blank record is a new item.
std::string CardUid(int32_t record, const phonebook::PhoneRecord& card);

// Reads the current directory and writes every target; reports on `log`. Throws DataError and
// OutputError.
void Export(const ExportTargets& targets, std::time_t stamp, std::ostream& log);

}  // namespace pw::interchange
