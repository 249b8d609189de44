// What an import brings: every event, to-do and card of the input, already sorted into what
// it becomes in the suite, in the order the input holds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "interchange/calendar.h"
#include "interchange/cards.h"

namespace pw::interchange {

struct Item {
  enum class Kind { kDayNote, kReminder, kAlarm, kCard, kSkip };
  Kind kind = Kind::kSkip;
  std::string where;  // "FILE line N"

  // Day notes, reminders and alarms: UTF-8.
  Date date;
  bool timed = false;
  int hour = 0, minute = 0;
  std::string summary, description;
  bool repeats = false;  // a repeating event of which only the first day is kept
  Date last_day;         // an event over several days, kept on its first: its last day

  Contact contact;
  std::vector<std::string> dropped;  // properties without a place

  std::string reason;  // why it is skipped
};

// The input files read whole and checked before anything is written: iCalendar, vCard or CSV
// by their content, "-" standard input, a folder its .ics and .vcf files (a vdir).
struct InputFailure {
  std::string file;
  int line = 0;
  std::string message;
};

// Calls `each` with every item of every input in turn. Throws InputFailure for any input that
// cannot be taken; the items before it have been seen by then, so nothing is to be written
// before this returns.
// A relative path is taken from the folder `from` and named as it was given.
void ReadInputs(const std::vector<std::string>& paths, const std::string& from,
                const std::function<void(Item&&)>& each);

// The largest input file taken.
inline constexpr size_t kMaxInputBytes = 64u << 20;

// What an input file holds, by its first line.
enum class InputKind { kCalendar, kCards, kCsv };
InputKind KindOf(std::string_view text);

// The items of one text.
void ItemsOf(std::string_view text, const std::string& name,
             const std::function<void(Item&&)>& each);
std::vector<Item> ItemsOf(std::string_view text, const std::string& name);

// The UIDs pwconvert gives the suite's records; an alarm's is known again on import.
inline constexpr std::string_view kUidDomain = "@planwick";
bool IsAlarmUid(std::string_view uid);

}  // namespace pw::interchange
