// A suite change written back into a vdir file that already holds the item: only the
// properties the suite's texts map to are rewritten, and only those whose meaning changed, so
// that what the suite cannot hold (e-mail addresses, attendees, alarms, categories, the other
// program's own properties) stays in the file as it was.
#pragma once

#include <string>
#include <string_view>

#include "interchange/calendar.h"
#include "interchange/cards.h"

namespace pw::interchange {

// A card's file with the properties of the slots where `before` (what the file meant to the
// suite) and `after` differ rewritten as VCardOf writes them.
std::string EditCard(std::string_view text, const Contact& before, const Contact& after,
                     Style style, std::string_view uid);

// An event's or a to-do's texts and its start (a to-do's due date).
struct EventTexts {
  std::string summary, description;  // UTF-8
  Date date;
  bool timed = false;
  int hour = 0, minute = 0;
};

// The first event's (or to-do's) file with what changed from `before` to `after` rewritten:
// SUMMARY, DESCRIPTION, and DTSTART (DUE) with DTEND moved along.
std::string EditEvent(std::string_view text, const EventTexts& before, const EventTexts& after);

// The file with its UID (of its first component with one, and of the components inside it
// that share it) replaced.
std::string WithUid(std::string_view text, std::string_view uid);

}  // namespace pw::interchange
