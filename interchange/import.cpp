/*
 * Takes calendar and card items one at a time and works out which records they change, without
 * writing any. Apply loads the calendar files or the card index when an item first needs them,
 * then hands the item to the Add method of its kind. dir_ keeps the files as they were read, while
 * notes_, reminders_, alarms_ and the card lists move on with each item, so later items see the
 * earlier ones when looking for duplicates and free records. changes_ collects the resulting
 * records. Each item ends in Done or Skipped, whose counts PrintSummary reports.
 */
#include "interchange/import.h"

#include <algorithm>
#include <cstdio>

#include "interchange/dates.h"
#include "platform/cp437.h"

namespace pw::interchange {
namespace {

// A summary on one line.
std::string OneLine(std::string_view text) {
  std::string out(text);
  // Each CR and LF becomes its own blank, so a CRLF inside the text leaves two; those at the ends
  // are trimmed away.
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return std::string(Trim(out));
}

// At most `most` characters of a UTF-8 text, for a message.
std::string Short(const std::string& text, size_t most = 40) {
  size_t pos = 0, count = 0;
  // Steps over whole UTF-8 characters, so the cut does not fall inside one and leave broken bytes
  // in the message.
  while (pos < text.size() && count < most) {
    platform::NextUtf8(text, pos);
    ++count;
  }
  return pos < text.size() ? text.substr(0, pos) + "..." : text;
}

std::string Quoted(const std::string& text) {
  return "\"" + Short(text) + "\"";
}

// The line that tells a note it holds an event of several days.
std::string UntilLine(const Item& item) {
  return "until " + DateKeyOf(item.last_day);
}

// The lines of an event: a timed event's time first, then the summary unless the description
// begins with it, then the description.
std::vector<std::string> EventLines(const Item& item) {
  const std::string summary = OneLine(item.summary);
  std::vector<std::string> description;
  if (!item.description.empty()) description = SplitLines(item.description);
  std::string first = summary;
  if (item.timed) {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", item.hour, item.minute);
    first = summary.empty() ? std::string(time) : std::string(time) + " " + summary;
  }
  // An untimed event whose description starts with the summary keeps the description alone:
  // "Dentist" with "Dentist", "bring card" gives two lines, not three. A timed event's first line
  // carries the time, so it is put before the description in either case.
  if (!item.timed) {
    const auto text = std::find_if(description.begin(), description.end(),
                                   [](const std::string& l) { return !Trim(l).empty(); });
    if (summary.empty() || (text != description.end() && Trim(*text) == summary)) {
      return description;
    }
  }
  std::vector<std::string> lines{first};
  lines.insert(lines.end(), description.begin(), description.end());
  return lines;
}

// The lines a day note gets: the event's lines, and after the first line with text, for an
// event of several days, its last day.
std::vector<std::string> NoteLines(const Item& item) {
  std::vector<std::string> lines = EventLines(item);
  // A default last_day marks an event of one day, which needs no extra line.
  if (item.last_day == Date{}) return lines;
  auto text = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return !Trim(l).empty(); });
  // "Trip", "Hotel" with a last day of 3/7/24 becomes "Trip", "until 3/7/24", "Hotel". When no
  // line has text, the until line goes at the end.
  lines.insert(text == lines.end() ? text : text + 1, UntilLine(item));
  return lines;
}

std::vector<std::string> Cp437Lines(const std::vector<std::string>& lines, Losses& losses) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) out.push_back(ToCp437(line, losses));
  return out;
}

// Rows wrapped to the width and cut to what a body holds.
std::vector<std::string> RowsOf(const std::vector<std::string>& lines, size_t width,
                                Losses& losses) {
  std::vector<std::string> rows = WrapRows(lines, width);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // Trailing empty rows are dropped before this test, so they do not count as text lost. However
  // many rows go, the cut counts as one text.
  if (rows.size() > BodyRowCount(width)) {
    rows.resize(BodyRowCount(width));
    ++losses.cut;
  }
  return rows;
}

// Whether `part` lies in `rows` as lines one after another.
bool Holds(const std::vector<std::string>& rows, const std::vector<std::string>& part) {
  // An event without any text counts as held, so it is skipped on a day that already has a note.
  if (part.empty()) return true;
  if (part.size() > rows.size()) return false;
  // Compares row by row after wrapping, so the text must have been wrapped to the same width to be
  // found. Rows in between break the match: "a", "c" is not found in "a", "b", "c".
  for (size_t i = 0; i + part.size() <= rows.size(); ++i) {
    if (std::equal(part.begin(), part.end(), rows.begin() + static_cast<ptrdiff_t>(i))) {
      return true;
    }
  }
  return false;
}

// What the report says of an event that the day note holds only on its first day.
std::string Kept(const Item& item) {
  if (item.repeats) return " (repeats; kept on its first day)";
  if (item.last_day != Date{}) return " (" + UntilLine(item) + "; kept on its first day)";
  return {};
}

Body BodyOf(const notes::NoteRecord& note) {
  return Body(note.Body);
}

}  // namespace

std::vector<std::string> DayNoteRows(const Item& item, Losses& losses) {
  // Builds the rows exactly as AddDayNote does; a change to the steps in one place belongs in the
  // other too.
  return RowsOf(Cp437Lines(NoteLines(item), losses), kDayNoteRow, losses);
}

// Gives the heading and body that AddReminder would store for the item, without looking for a
// slot. The description is wrapped to the reminder's own row width, not the day note's.
notes::NoteRecord ReminderOf(const Item& item, Losses& losses) {
  notes::NoteRecord r;
  r.Heading.SetText(
      Fit(ToCp437(ReminderHeadingOf(item.date.month, item.date.day, OneLine(item.summary)), losses),
          80, losses));
  std::vector<std::string> lines;
  if (!item.description.empty()) lines = SplitLines(item.description);
  r.ClearBody();
  PutRows(r.Body, kReminderRow, 0, RowsOf(Cp437Lines(lines, losses), kReminderRow, losses));
  return r;
}

AlarmSetting AlarmOf(const Item& item, Losses& losses) {
  // Only two digits of the year are stored: 2024 becomes 24, and FullYear turns that back for
  // years 1980-2079. The note is converted to code page 437 before Fit, so the length is counted
  // in stored bytes.
  return {{static_cast<int16_t>(item.date.month), static_cast<int16_t>(item.date.day),
           static_cast<int16_t>(item.date.year % 100)},
          {static_cast<int16_t>(item.hour), static_cast<int16_t>(item.minute)},
          Fit(ToCp437(OneLine(item.summary), losses), alarms::kAlarmNoteLength, losses)};
}

Importer::Importer(std::ostream& out) : out_(out) {}

void Importer::LoadCalendar() {
  if (calendar_loaded_) return;
  calendar_loaded_ = true;
  DataDir read = ReadDataDir({.notes = true, .reminders = true, .alarms = true});
  // Names are appended, not assigned, because LoadCards may have put its own missing files there
  // already.
  for (std::string& name : read.missing) dir_.missing.push_back(std::move(name));
  dir_.note_count = note_count_ = read.note_count;
  dir_.free_notes = free_notes_ = read.free_notes;
  dir_.day_notes = std::move(read.day_notes);
  dir_.reminder_count = read.reminder_count;
  dir_.reminders = reminders_ = read.reminders;
  dir_.alarms = alarms_ = read.alarms;
  for (const DayNote& d : dir_.day_notes) {
    // A key maps to indexes into notes_, not to record numbers, and may have several when records
    // share a heading. Indexes stay right when notes_ grows, where pointers would not.
    notes_by_key_[std::string(d.note.Heading.Text())].push_back(notes_.size());
    notes_.push_back({d.record, d.note});
  }
}

void Importer::LoadCards() {
  if (cards_loaded_) return;
  cards_loaded_ = true;
  DataDir read = ReadDataDir({.card_index = true});
  for (std::string& name : read.missing) dir_.missing.push_back(std::move(name));
  // The style is taken over here and not in LoadCalendar; AddCard depends on it, so cards must be
  // loaded before one is converted.
  dir_.style = read.style;
  dir_.card_count = card_count_ = read.card_count;
  dir_.blank_cards = blank_cards_ = read.blank_cards;
  card_keys_ = std::move(read.card_keys);
}

void Importer::Apply(Item& item) {
  // Only a card needs the card index; every other kind, skipped items included, loads the calendar
  // files.
  if (item.kind == Item::Kind::kCard) {
    LoadCards();
  } else {
    LoadCalendar();
  }
  switch (item.kind) {
    case Item::Kind::kDayNote:
      AddDayNote(item);
      break;
    case Item::Kind::kReminder:
      AddReminder(item);
      break;
    case Item::Kind::kAlarm:
      AddAlarm(item);
      break;
    case Item::Kind::kCard:
      AddCard(item);
      break;
    case Item::Kind::kSkip:
      Skipped(item.summary.empty() ? "item" : "item " + Quoted(OneLine(item.summary)), item,
              item.reason);
      break;
  }
  // Runs after the switch for each kind, so properties left out are counted even for an item that
  // was skipped.
  for (const std::string& name : item.dropped) ++dropped_[name];
}

void Importer::Done(const char* what, const std::string& label, const Losses& losses) {
  out_ << what << ' ' << label << '\n';
  // Losses join the totals only here, so what a skipped item would have lost is not reported.
  losses_.replaced += losses.replaced;
  losses_.cut += losses.cut;
}

void Importer::Skipped(const std::string& label, const Item& item, const std::string& reason) {
  out_ << "skipped " << label << " (" << item.where << "): " << reason << '\n';
  ++skipped_;
}

int32_t Importer::TakeFreeNote() {
  // The day note editor takes the last free record, then grows the file.
  if (free_notes_.empty()) return note_count_++;
  auto& run = free_notes_.back();
  // Runs (3,5) and (9,9) give out 9, then 5, 4 and 3; after that note_count_ supplies new numbers
  // from the end of the file. A used-up run is removed, so the last run in the list has a number
  // to give.
  const int32_t n = run.second;
  if (run.first == run.second) {
    free_notes_.pop_back();
  } else {
    --run.second;
  }
  return n;
}

void Importer::AddDayNote(const Item& item) {
  Losses losses;
  const std::vector<std::string> rows =
      RowsOf(Cp437Lines(NoteLines(item), losses), kDayNoteRow, losses);
  const std::string key = DateKeyOf(item.date);
  const std::string label =
      "day note " + key + (rows.empty() ? "" : " " + Quoted(ToUtf8(Trim(rows.front()))));
  const auto found = notes_by_key_.find(key);
  if (found != notes_by_key_.end()) {
    // Every note of the day is searched before anything is merged, since the text may sit in a
    // second record with the same heading. Merging itself goes to the first one only.
    for (const size_t i : found->second) {
      if (Holds(BodyRows(BodyOf(notes_[i].note), kDayNoteRow), rows)) {
        Skipped(label, item, "already present");
        return;
      }
    }
    WorkNote& work = notes_[found->second.front()];
    const size_t used = BodyRows(BodyOf(work.note), kDayNoteRow).size();
    // An event is merged whole or not at all: with 2 rows free, one of 3 rows is skipped and the
    // note stays as it was.
    if (used + rows.size() > BodyRowCount(kDayNoteRow)) {
      const size_t free = BodyRowCount(kDayNoteRow) - used;
      Skipped(label, item,
              "the day's note has no room for it: it needs " + std::to_string(rows.size()) +
                  (rows.size() == 1 ? " row, " : " rows, ") + std::to_string(free) +
                  (free == 1 ? " is free" : " are free"));
      return;
    }
    PutRows(work.note.Body, kDayNoteRow, used, rows);
    // The whole working record is stored, so a second merge into the same day replaces the earlier
    // entry and still holds its rows.
    changes_.notes[work.record] = work.note;
    Done("merged ", label + Kept(item), losses);
    ++merged_;
    return;
  }
  // A record number is taken only once the item is sure to be added; a skipped item uses none up.
  WorkNote work{TakeFreeNote(), {}};
  work.note.Heading.SetText(key);
  work.note.ClearBody();
  PutRows(work.note.Body, kDayNoteRow, 0, rows);
  changes_.notes[work.record] = work.note;
  // The index is noted before the push, when the size is still the position the new note will get.
  // changes_ has its copy by then, so work can be moved from.
  notes_by_key_[key].push_back(notes_.size());
  notes_.push_back(std::move(work));
  Done("added  ", label + Kept(item), losses);
  ++added_;
}

void Importer::AddReminder(const Item& item) {
  Losses losses;
  const std::string heading =
      Fit(ToCp437(ReminderHeadingOf(item.date.month, item.date.day, OneLine(item.summary)), losses),
          80, losses);
  std::vector<std::string> lines;
  if (!item.description.empty()) lines = SplitLines(item.description);
  const std::vector<std::string> rows = RowsOf(Cp437Lines(lines, losses), kReminderRow, losses);
  // The wanted heading is parsed back after conversion and fitting, so a long summary is compared
  // in the cut form a stored reminder would have.
  const std::optional<ReminderHeading> wanted = ParseReminderHeading(heading);
  const std::string label = "reminder " + ToUtf8(TrimRight(heading));
  // Only slots the file already holds are used; an import does not add any.
  const size_t slots = std::min(reminders_.size(), static_cast<size_t>(kReminderSlots));
  std::optional<size_t> free;
  for (size_t s = 0; s < slots; ++s) {
    const notes::NoteRecord& r = reminders_[s];
    const std::vector<std::string> held = BodyRows(BodyOf(r), kReminderRow);
    if (const auto have = ParseReminderHeading(r.Heading.Text())) {
      if (wanted && have->month == wanted->month && have->day == wanted->day &&
          have->description == wanted->description && held == rows) {
        Skipped(label, item, "already present");
        return;
      }
    }
    // A slot is free only if both heading and body are blank, so text below an empty heading is
    // not overwritten. The loop goes on after finding one because a duplicate may still follow in
    // a later slot.
    if (!free && Trim(r.Heading.Text()).empty() && held.empty()) free = s;
  }
  if (!free) {
    Skipped(label, item, "no reminder slot is free");
    return;
  }
  notes::NoteRecord& r = reminders_[*free];
  r.Heading.SetText(heading);
  r.ClearBody();
  PutRows(r.Body, kReminderRow, 0, rows);
  changes_.reminders[static_cast<int32_t>(*free)] = r;
  Done("added  ", label + " as reminder " + std::to_string(*free + 1), losses);
  ++added_;
}

void Importer::AddAlarm(const Item& item) {
  Losses losses;
  // The note is converted and cut before the search, so that importing the same long text again
  // finds the alarm stored earlier.
  const std::string note =
      Fit(ToCp437(OneLine(item.summary), losses), alarms::kAlarmNoteLength, losses);
  const alarms::AlarmDate date{static_cast<int16_t>(item.date.month),
                               static_cast<int16_t>(item.date.day),
                               static_cast<int16_t>(item.date.year % 100)};
  const alarms::AlarmTime time{static_cast<int16_t>(item.hour), static_cast<int16_t>(item.minute)};
  char when[64];
  std::snprintf(when, sizeof when, "%d/%d/%02d %d:%02d", date.Month, date.Day, date.Year, time.Hour,
                time.Minutes);
  const std::string label =
      "alarm " + std::string(when) + (note.empty() ? "" : " " + Quoted(ToUtf8(note)));
  std::optional<size_t> free;
  for (size_t k = 0; k < alarms::kAlarmCount; ++k) {
    const alarms::AlarmDate& d = alarms_.AlarmDates[k];
    const alarms::AlarmTime& t = alarms_.AlarmTimes[k];
    const std::string_view held = TrimRight(alarms_.AlarmNotes[k]);
    // Blanks at the end are ignored on both sides, so padding in a stored note does not hide a
    // duplicate.
    if (d.Month == date.Month && d.Day == date.Day && d.Year == date.Year && t.Hour == time.Hour &&
        t.Minutes == time.Minutes && held == TrimRight(note)) {
      Skipped(label, item, "already present");
      return;
    }
    // Only an alarm with all five numbers zero and a blank note is free. One that is past or
    // cannot ring still holds its place.
    const bool empty = d.Month == 0 && d.Day == 0 && d.Year == 0 && t.Hour == 0 && t.Minutes == 0 &&
                       Trim(held).empty();
    if (!free && empty) free = k;
  }
  if (!free) {
    Skipped(label, item, "no alarm is free");
    return;
  }
  alarms_.AlarmDates[*free] = date;
  alarms_.AlarmTimes[*free] = time;
  alarms_.AlarmNotes[*free] = note;
  // The alarms are changed as one set of tables. alarms_ builds up over the import, so each copy
  // also holds the alarms added before.
  changes_.alarms = alarms_;
  Done("added  ", label + " as alarm " + std::to_string(*free + 1), losses);
  ++added_;
}

void Importer::AddCard(Item& item) {
  Losses losses;
  std::vector<std::string> unplaced;
  const phonebook::PhoneRecord card =
      CardOf(std::move(item.contact), dir_.style, losses, &unplaced);
  // Counted before the card is tested, so fields without a place are reported even when the card
  // is then skipped.
  for (const std::string& name : unplaced) ++dropped_[name];
  const std::string label = "card " + Quoted(CardLabel(card));
  if (card.IsBlank()) {
    const Style s = dir_.style;
    Skipped("card", item,
            "it has no " + std::string(CaptionOf(s, 0)) + " or " + std::string(CaptionOf(s, 1)));
    return;
  }
  const std::string key = CardKey(card);
  // The set holds the keys from the file and those added during this import, so a card that comes
  // twice in the input is added once.
  if (card_keys_.count(key) != 0) {
    Skipped(label, item, "already present");
    return;
  }
  int32_t n;
  // Add reuses the first blank card, then grows the file.
  if (blank_cards_.empty()) {
    n = card_count_++;
  } else {
    auto& run = blank_cards_.front();
    // Runs (4,6) and (9,9) give out 4, 5, 6 and 9, the opposite end from the day notes. Numbers
    // count from 0 here and from 1 in the report.
    n = run.first;
    if (run.first == run.second) {
      blank_cards_.erase(blank_cards_.begin());
    } else {
      ++run.first;
    }
  }
  // The numbers handed out keep rising, first through the blank runs and then past the last card,
  // so end() is the right hint and insertion need not search the map.
  changes_.cards.insert_or_assign(changes_.cards.end(), n, PackedCard(card));
  card_keys_.insert(key);
  Done("added  ", label + " as card " + std::to_string(n + 1), losses);
  ++added_;
}

void Importer::PrintSummary(bool written) {
  // These three counts are printed even when zero; the losses and dropped names after them appear
  // only when there are some.
  out_ << added_ << " added, " << merged_ << " merged, " << skipped_ << " skipped";
  if (losses_.replaced > 0) {
    out_ << "; " << losses_.replaced << (losses_.replaced == 1 ? " character" : " characters")
         << " without a code page 437 form became \"?\"";
  }
  if (losses_.cut > 0) {
    out_ << "; " << losses_.cut << (losses_.cut == 1 ? " text was" : " texts were")
         << " cut to fit";
  }
  if (!dropped_.empty()) {
    out_ << "; not kept:";
    bool first = true;
    for (const auto& [name, count] : dropped_) {
      out_ << (first ? " " : ", ") << name << " (" << count << ")";
      first = false;
    }
  }
  if (!written) out_ << "; nothing written";
  out_ << '\n';
}

}  // namespace pw::interchange
