/*
 * Turns the records of the data directory into calendar events, vCards and CSV text and writes
 * them to the targets asked for. Export reads the directory, lets EventsOf build one list of
 * events for both calendar targets, then walks the cards once and feeds up to three outputs from
 * that walk. Texts are converted from code page 437 to UTF-8 as events are built. UIDs are derived
 * from record contents and positions, so changing a format or the hash gives existing records new
 * identities.
 */
#include "interchange/export.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "interchange/csv.h"
#include "interchange/dates.h"
#include "interchange/items.h"
#include "interchange/output.h"
#include "interchange/vcard.h"

namespace pw::interchange {
namespace {

// The formatted part is cut at 95 characters, and the domain is added after that, so it is not
// cut. The values must match the printf format in type.
std::string Uid(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return std::string(text) + std::string(kUidDomain);
}

// Lines of code page 437 as UTF-8.
std::vector<std::string> Utf8Lines(const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const std::string& row : rows) lines.push_back(ToUtf8(row));
  return lines;
}

// Returns the first line with text, trimmed at both ends, or an empty text when there is none.
// Because of the trimming, an indented first line differs from the summary made from it, which
// DescriptionOf relies on.
std::string FirstText(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!Trim(line).empty()) return std::string(Trim(line));
  }
  return {};
}

// A note's description: the lines after its first, which is the summary already. The whole
// note is kept when leaving the first line out would lose or change something on the way back
// in: blank or indented lines before the summary, a next line that begins with blanks (readers
// drop the blanks a value begins with), or one that says the summary again (an import takes a
// description that begins with the summary as the whole note).
std::string DescriptionOf(const std::vector<std::string>& lines, const std::string& summary) {
  if (lines.empty() || lines.front() != summary) return JoinLines(lines);
  const std::vector<std::string> rest(lines.begin() + 1, lines.end());
  if (!rest.empty() && !rest.front().empty() && rest.front().front() == ' ') {
    return JoinLines(lines);
  }
  // With the lines "Call", "Call", "Bob", leaving out the first would give a description that
  // begins with the summary "Call", so all three are kept.
  if (!summary.empty() && FirstText(rest) == summary) return JoinLines(lines);
  return JoinLines(rest);
}

void Report(std::ostream& log, const std::string& target, const std::string& what) {
  log << "pwconvert: " << (target == "-" ? "standard output" : target) << ": " << what << '\n';
}

void ReportVdir(std::ostream& log, const std::string& folder, const VdirCounts& c) {
  std::string what = std::to_string(c.written) + " written, " + std::to_string(c.removed) +
                     " removed, " + std::to_string(c.unchanged) + " unchanged";
  if (c.foreign > 0) {
    what += "; " + std::to_string(c.foreign) + " files of other programs left as they are";
  }
  Report(log, folder, what);
}

}  // namespace

std::vector<OutEvent> EventsOf(const DataDir& dir, std::vector<std::string>& notes) {
  std::vector<OutEvent> events;
  std::unordered_set<std::string> keys;
  // By date, so that a calendar file reads in order whatever records the notes took.
  std::vector<std::pair<Date, const DayNote*>> by_date;
  for (const DayNote& d : dir.day_notes) {
    const std::optional<Date> date = ParseDateKey(d.note.Heading.Text());
    // A heading that is no date gets a default Date here just to have a place in the sort; the
    // loop below parses it again and reports it. The pointers stay good because dir is not changed
    // meanwhile.
    by_date.emplace_back(date.value_or(Date{}), &d);
  }
  // The sort is stable so that records of the same date keep their order from day_notes; that
  // order decides which of two records with the same key gets the plain UID.
  std::stable_sort(by_date.begin(), by_date.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.year, a.first.month, a.first.day) <
           std::tie(b.first.year, b.first.month, b.first.day);
  });
  for (const auto& [sorted_date, note] : by_date) {
    const DayNote& d = *note;
    const std::string_view key = d.note.Heading.Text();
    const std::optional<Date> date = ParseDateKey(key);
    if (!date) {
      notes.push_back("HAPPOINT.DAT record " + std::to_string(d.record) + ": the heading \"" +
                      ToUtf8(key) + "\" is no date; not exported");
      continue;
    }
    OutEvent e;
    // A day has one note; a second record with the same key gets its record number.
    e.uid = keys.insert(std::string(key)).second
                ? Uid("note-%04d%02d%02d", date->year, date->month, date->day)
                : Uid("note-%04d%02d%02d-r%d", date->year, date->month, date->day, d.record);
    e.date = *date;
    const std::vector<std::string> lines = Utf8Lines(BodyRows(Body(d.note.Body), kDayNoteRow));
    e.summary = FirstText(lines);
    e.description = DescriptionOf(lines, e.summary);
    events.push_back(std::move(e));
  }
  for (size_t slot = 0; slot < dir.reminders.size() && slot < kReminderSlots; ++slot) {
    const notes::NoteRecord& r = dir.reminders[slot];
    const std::optional<ReminderHeading> heading = ParseReminderHeading(r.Heading.Text());
    if (!heading) {
      // A slot with a blank heading is passed over in silence; one with text but no day is
      // reported.
      if (!Trim(r.Heading.Text()).empty()) {
        notes.push_back("HREMIND.DAT reminder " + std::to_string(slot + 1) + ": \"" +
                        ToUtf8(TrimRight(r.Heading.Text())) +
                        "\" has no month and day; not exported");
      }
      continue;
    }
    OutEvent e;
    // Slot and day are both part of the UID, so a reminder moved to another slot or day becomes
    // another item. Slot 2 due on 3/5 gives reminder-3-0305, as slots count from 0 here and from 1
    // in the UID.
    e.uid = Uid("reminder-%zu-%02d%02d", slot + 1, heading->month, heading->day);
    // Reminders come back every year; the first year is a leap year so that 2/29 is a day.
    e.date = {2000, heading->month, heading->day};
    e.yearly = true;
    e.summary = ToUtf8(heading->description);
    e.description = JoinLines(Utf8Lines(BodyRows(Body(r.Body), kReminderRow)));
    events.push_back(std::move(e));
  }
  for (int k = 0; k < alarms::kAlarmCount; ++k) {
    // Alarms that cannot ring, unset ones with month 0 among them, are left out without a message.
    if (!CanRing(dir.alarms, k)) continue;
    const alarms::AlarmDate& d = dir.alarms.AlarmDates[static_cast<size_t>(k)];
    const alarms::AlarmTime& t = dir.alarms.AlarmTimes[static_cast<size_t>(k)];
    OutEvent e;
    e.date = {FullYear(d.Year), d.Month, d.Day};
    e.uid = Uid("alarm-%d-%04d%02d%02dT%02d%02d", k + 1, e.date.year, e.date.month, e.date.day,
                t.Hour, t.Minutes);
    e.timed = true;
    e.hour = t.Hour;
    e.minute = t.Minutes;
    e.summary = ToUtf8(Trim(dir.alarms.AlarmNotes[static_cast<size_t>(k)]));
    e.display_alarm = true;
    // The event's summary may stay empty, but the text shown when the alarm goes off may not.
    e.alarm_text = e.summary.empty() ? "ALARM" : e.summary;
    events.push_back(std::move(e));
  }
  return events;
}

std::string CardUid(int32_t record, const phonebook::PhoneRecord& card) {
  // A 32-bit FNV-1a hash: each byte is xored in, then the product wraps modulo 2^32. The cast to
  // uint8_t keeps bytes above 127 from being sign-extended, which would make the result depend on
  // whether char is signed.
  uint32_t hash = 2166136261u;
  auto mix = [&](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  };
  mix(card.Text(0));
  // The zero byte marks where the first field ends; without it "ab", "c" and "a", "bc" would give
  // the same hash.
  mix(std::string_view("\0", 1));
  mix(card.Text(1));
  return Uid("card-%d-%08x", record + 1, hash);
}

void Export(const ExportTargets& targets, std::time_t stamp, std::ostream& log) {
  // This read is needed even when only cards are asked for, with all three flags false: dir.style
  // decides how the cards below are laid out.
  const DataDir dir = ReadDataDir(
      {.notes = targets.Calendar(), .reminders = targets.Calendar(), .alarms = targets.Calendar()});
  if (targets.Calendar()) {
    std::vector<std::string> notes;
    const std::vector<OutEvent> events = EventsOf(dir, notes);
    for (const std::string& note : notes) log << "pwconvert: " << note << '\n';
    if (!targets.ics.empty()) {
      WriteOutput(targets.ics, CalendarText(events, stamp));
      Report(log, targets.ics, std::to_string(events.size()) + " events");
    }
    if (!targets.ics_vdir.empty()) {
      std::vector<VdirItem> items;
      items.reserve(events.size());
      // Each file of the folder is a complete calendar with a single event, named by the same UID
      // the event carries.
      for (const OutEvent& e : events) items.push_back({e.uid, CalendarText({e}, stamp)});
      ReportVdir(log, targets.ics_vdir, SyncVdir(targets.ics_vdir, ".ics", items));
    }
  }
  if (targets.Cards()) {
    std::string vcf, csv = CsvHeader(dir.style);
    std::vector<VdirItem> items;
    int count = 0;
    // Every output is gathered in memory first and written after the walk, so a DataError while
    // reading cards leaves the card targets unwritten. Calendar targets are already done by then.
    ForEachCard([&](int32_t n, const phonebook::PhoneRecord& card) {
      const Contact contact = ContactOf(card, dir.style);
      ++count;
      if (!targets.csv.empty()) csv += CsvRecord(contact, dir.style);
      // With CSV as the only card target, the vCard and its UID are not built; the card has been
      // counted already.
      if (targets.vcf.empty() && targets.vcf_vdir.empty()) return;
      std::string text = VCardOf(contact, dir.style, CardUid(n, card));
      if (!targets.vcf_vdir.empty()) items.push_back({CardUid(n, card), text});
      if (!targets.vcf.empty()) vcf += text;
    });
    if (!targets.vcf.empty()) {
      WriteOutput(targets.vcf, vcf);
      Report(log, targets.vcf, std::to_string(count) + " cards");
    }
    if (!targets.vcf_vdir.empty()) {
      ReportVdir(log, targets.vcf_vdir, SyncVdir(targets.vcf_vdir, ".vcf", items));
    }
    if (!targets.csv.empty()) {
      WriteOutput(targets.csv, csv);
      Report(log, targets.csv, std::to_string(count) + " cards");
    }
  }
}

}  // namespace pw::interchange
