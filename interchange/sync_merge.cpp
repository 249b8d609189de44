// vdirsyncer's conflict command: `pwconvert merge A B` makes both files the same item, with no
// text of either lost. The next sync carries the merged text into the suite.
#include "interchange/sync_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "interchange/data_dir.h"
#include "interchange/input_error.h"
#include "interchange/items.h"
#include "interchange/sync_edit.h"
#include "interchange/sync_vdir.h"
#include "interchange/vcard.h"
#include "platform/dos_error.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"

namespace pw::interchange {
namespace {

using Lines = std::vector<std::string>;

std::string Read(const std::string& path) {
  const platform::FileDescriptor fd = platform::OpenRegularFile(path, platform::Access::kRead);
  if (!fd.IsOpen()) throw DataError{path + ": " + std::strerror(errno)};
  std::string text;
  // Asks for one byte more than allowed, so that a file of exactly the limit can be told from a
  // larger one.
  if (!platform::ReadBounded(fd.get(), text, kMaxInputBytes + 1))
    throw DataError{path + ": " + std::strerror(errno)};
  if (text.size() > kMaxInputBytes) throw DataError{path + " is larger than pwconvert takes"};
  return text;
}

// The first event or to-do of a calendar file.
Item EventOf(std::string_view text, const std::string& name) {
  std::vector<Item> items;
  try {
    items = ItemsOf(text, name);
  } catch (const InputFailure& f) {
    // Parse failures become DataError, the type the other failures here use. The line number is
    // named only when it is known, that is above 0.
    throw DataError{f.file + (f.line > 0 ? " line " + std::to_string(f.line) : std::string()) +
                    ": " + f.message};
  }
  for (Item& item : items) {
    // Cards and skipped items are passed over; reminders, alarms and notes all count as events
    // here.
    if (item.kind != Item::Kind::kSkip && item.kind != Item::Kind::kCard) return std::move(item);
  }
  throw DataError{name + " holds no event"};
}

Contact CardIn(std::string_view text, const std::string& name) {
  try {
    std::vector<ReadCard> cards = ReadVCards(text);
    if (!cards.empty()) return std::move(cards.front().contact);
  } catch (const InputError& e) {
    throw DataError{name + (e.line > 0 ? " line " + std::to_string(e.line) : std::string()) + ": " +
                    e.message};
  }
  throw DataError{name + " holds no card"};
}

// Lines without the empty ones around them.
Lines Bare(Lines lines) {
  while (!lines.empty() && Trim(lines.front()).empty()) lines.erase(lines.begin());
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// What an event says, as its day note shows it: a timed event's time and summary first, then
// its description.
Lines Said(const Item& item) {
  // A timed item at 9:05 called Dentist starts with "09:05 Dentist". An untimed one without a
  // summary starts with an empty line, which Bare removes. The date does not appear in the text.
  std::string first = item.summary;
  if (item.timed) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", item.hour, item.minute);
    first = first.empty() ? std::string(time) : std::string(time) + " " + first;
  }
  Lines lines{first};
  if (!item.description.empty()) {
    for (std::string& line : SplitLines(item.description)) lines.push_back(std::move(line));
  }
  return Bare(lines);
}

// Whether `part` stands in `lines` as consecutive lines (blanks at their ends aside).
bool Holds(const Lines& lines, const Lines& part) {
  // An event that says nothing counts as held, so it adds nothing to the other.
  if (part.empty()) return true;
  for (size_t i = 0; i + part.size() <= lines.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < part.size() && match; ++j) {
      match = TrimRight(lines[i + j]) == TrimRight(part[j]);
    }
    if (match) return true;
  }
  return false;
}

std::string MergedEvent(std::string_view a, std::string_view b, const std::string& name_a,
                        const std::string& name_b) {
  // The first file is the base: its summary, start and other properties stay, and the second
  // event's words go below its description. If an untimed Lunch meets a Lunch at 12:30, the
  // description gains the line "12:30 Lunch".
  const Item ours = EventOf(a, name_a);
  const Item theirs = EventOf(b, name_b);
  const Lines added = Said(theirs);
  // Nothing new to add, so the first file's text is returned byte for byte.
  if (Holds(Said(ours), added)) return std::string(a);
  const EventTexts before{ours.summary, ours.description, ours.date,
                          ours.timed,   ours.hour,        ours.minute};
  // Only the description is changed from here on, so EditEvent sees no other difference and
  // touches no other property.
  EventTexts after = before;
  Lines description = Bare(SplitLines(ours.description));
  description.insert(description.end(), added.begin(), added.end());
  after.description = JoinLines(description);
  return EditEvent(a, before, after);
}

std::string MergedCard(std::string_view a, std::string_view b, const std::string& name_a,
                       const std::string& name_b) {
  const Contact ours = CardIn(a, name_a);
  const Contact theirs = CardIn(b, name_b);
  // Trimmed texts of the first card, whatever slot they are in: a number that stands there as the
  // work phone is not added again because the second card has it as the phone.
  Lines held;
  for (const std::string& f : ours.fields) held.emplace_back(Trim(f));
  for (const std::string& n : ours.notes) held.emplace_back(Trim(n));
  // The phone's texts the suite's card does not hold, its fields on one note line.
  std::string fields;
  for (const std::string& f : theirs.fields) {
    const std::string text(Trim(f));
    if (text.empty() || std::find(held.begin(), held.end(), text) != held.end()) continue;
    // A number 555-0100 and a title Manager that the first card lacks become the one note
    // "555-0100; Manager".
    fields += (fields.empty() ? "" : "; ") + text;
    // Also keeps a text that the second card holds twice from being added twice.
    held.push_back(text);
  }
  Contact merged = ours;
  if (!fields.empty()) merged.notes.push_back(fields);
  for (const std::string& n : theirs.notes) {
    const std::string text(Trim(n));
    if (text.empty() || std::find(held.begin(), held.end(), text) != held.end()) continue;
    merged.notes.push_back(text);
    held.push_back(text);
  }
  // Only notes are ever added, so equal notes mean that the first card already had everything.
  if (merged.notes == ours.notes) return std::string(a);
  // The fields of `ours` and `merged` are the same, so NOTE is the only property EditCard
  // rewrites.
  return EditCard(a, ours, merged, Style::kBusiness, FirstUid(a));
}

void Put(const std::string& path, std::string_view text) {
  platform::NewFile file(path, platform::NewFile::AtLink::kReplace);
  file.Write(text);
  file.Replace();
}

}  // namespace

std::string MergedItem(std::string_view a, std::string_view b, const std::string& name_a,
                       const std::string& name_b) {
  // Equal texts return before the kind is looked at, so they are not checked for being a calendar
  // or a card.
  if (a == b) return std::string(a);
  const InputKind kind = KindOf(a);
  // With this kind refused and both kinds known to be equal, the choice at the end has only cards
  // and calendars to tell apart.
  if (kind == InputKind::kCsv) throw DataError{name_a + " is neither a calendar nor a card"};
  if (KindOf(b) != kind) {
    throw DataError{name_b + " is not a " + (kind == InputKind::kCards ? "card" : "calendar") +
                    " as " + name_a + " is"};
  }
  return kind == InputKind::kCards ? MergedCard(a, b, name_a, name_b)
                                   : MergedEvent(a, b, name_a, name_b);
}

void MergeFiles(const std::string& path_a, const std::string& path_b) {
  // Both files are read and merged before anything is written, so an input that cannot be read or
  // parsed leaves both as they are.
  const std::string a = Read(path_a);
  const std::string b = Read(path_b);
  if (a == b) return;
  const std::string merged = MergedItem(a, b, path_a, path_b);
  try {
    // The first file is written only if it gained something. It comes before the second, so that
    // the merged text is in place there before the second file's own text is replaced.
    if (merged != a) Put(path_a, merged);
    // Written even when the first file gained nothing, because the two differed and have to end up
    // the same.
    Put(path_b, merged);
  } catch (const platform::RuntimeError& e) {
    throw DataError{"the merged item could not be written (DOS error " + std::to_string(e.code) +
                    ")"};
  }
}

}  // namespace pw::interchange
