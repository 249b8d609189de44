/*
 * Turns a calendar file into the item the suite would hold and gives it a hash of its meaning, so
 * that file and suite can be compared without regard to how the file is written. ReadFileEvent
 * parses the text, takes the first usable item, converts it by kind and hashes the converted form.
 * The row functions treat a day's note as a list of lines and compare rows without their trailing
 * blanks.
 */
#include "interchange/sync_events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "interchange/dates.h"
#include "interchange/input_error.h"
#include "interchange/sync_status.h"
#include "interchange/text.h"

namespace pw::interchange::sync_events {

using notes::NoteRecord;

std::string DayOf(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

std::optional<Date> ParseDay(std::string_view text) {
  // Eight digits fit an int, so checking length and digits first keeps atoi within range. 20240229
  // splits into 2024, 2 and 29, and the last is then checked against the length of that month.
  if (text.size() != 8) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int v = std::atoi(std::string(text).c_str());
  const Date d{v / 10000, v / 100 % 100, v % 100};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) {
    return std::nullopt;
  }
  return d;
}

std::string Joined(const Rows& rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += '\n';
    out += rows[i];
  }
  return out;
}

Rows SplitRows(const std::string& text) {
  Rows rows;
  size_t pos = 0;
  // The <= lets the end of the text still yield a row: "a\n" gives "a" and "", and an empty text
  // gives one empty row. An empty list therefore does not survive Joined and SplitRows.
  while (pos <= text.size()) {
    const size_t end = text.find('\n', pos);
    rows.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return rows;
}

// A day's rows as compared: the empty rows before the text and the blanks that begin it are
// not part of what it says.
Rows Normal(Rows rows) {
  while (!rows.empty() && Trim(rows.front()).empty()) rows.erase(rows.begin());
  while (!rows.empty() && Trim(rows.back()).empty()) rows.pop_back();
  // Only the first row loses its leading blanks; indents further down count as content.
  if (!rows.empty()) rows.front() = std::string(Trim(rows.front()));
  return rows;
}

// The day is part of the hash, so the same rows on another day differ. The leading word in each of
// the three hashed texts keeps the kinds apart.
uint64_t NoteHash(const std::string& day, const Rows& rows) {
  return HashOf("note " + day + "\n" + Joined(Normal(rows)));
}

uint64_t ReminderHash(const NoteRecord& r) {
  return HashOf("reminder " + std::string(TrimRight(r.Heading.Text())) + "\n" +
                Joined(BodyRows(Body(r.Body), kReminderRow)));
}

uint64_t AlarmHash(const AlarmSetting& a) {
  char text[64];
  std::snprintf(text, sizeof text, "alarm %d/%d/%d %d:%d\n", a.date.Month, a.date.Day, a.date.Year,
                a.time.Hour, a.time.Minutes);
  return HashOf(text + std::string(TrimRight(a.note)));
}

bool ReminderHeld(const NoteRecord& r) {
  return ParseReminderHeading(r.Heading.Text()).has_value();
}

// Where `part` lies in `rows` as consecutive rows, at none of the `used` rows.
std::optional<size_t> Find(const Rows& rows, const Rows& part, const std::vector<bool>& used) {
  // An empty part is found nowhere.
  if (part.empty() || part.size() > rows.size()) return std::nullopt;
  for (size_t i = 0; i + part.size() <= rows.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < part.size() && match; ++j) {
      // `used` needs an entry for each row. With rows a, b, a, b and the first two used, the part
      // a, b is found at 2.
      match = !used[i + j] && TrimRight(rows[i + j]) == TrimRight(part[j]);
    }
    if (match) return i;
  }
  return std::nullopt;
}

bool Holds(const Rows& rows, const Rows& part) {
  return Find(rows, part, std::vector<bool>(rows.size(), false)).has_value();
}

FileEvent ReadFileEvent(const std::string& name, const VdirFile& file) {
  FileEvent out;
  // Checked before parsing. Each early return leaves `ok` false and puts the reason in `why`.
  if (file.text.size() > kMaxInputBytes) {
    out.why = "larger than pwconvert takes";
    return out;
  }
  std::vector<Item> items;
  try {
    items = ItemsOf(file.text, name);
  } catch (const InputFailure& f) {
    out.why = (f.line > 0 ? "line " + std::to_string(f.line) + ": " : std::string()) + f.message;
    return out;
  }
  const auto it = std::find_if(items.begin(), items.end(),
                               [](const Item& i) { return i.kind != Item::Kind::kSkip; });
  if (it == items.end()) {
    // When all items were skipped, the first one's reason stands for the file.
    out.why = items.empty() ? "it holds no event" : items.front().reason;
    return out;
  }
  out.item = std::move(*it);
  Losses losses;
  switch (out.item.kind) {
    case Item::Kind::kReminder:
      out.kind = Kind::kReminder;
      out.reminder = ReminderOf(out.item, losses);
      // The hash is taken from the converted record, not the file's text, so a record from the
      // suite can go through the same function.
      out.hash = ReminderHash(out.reminder);
      break;
    case Item::Kind::kAlarm:
      out.kind = Kind::kAlarm;
      out.alarm = AlarmOf(out.item, losses);
      out.hash = AlarmHash(out.alarm);
      break;
    // Any kind other than a reminder or an alarm becomes a day note.
    default:
      out.kind = Kind::kNote;
      out.day = DayOf(out.item.date);
      out.rows = DayNoteRows(out.item, losses);
      out.hash = NoteHash(out.day, out.rows);
      break;
  }
  out.ok = true;
  return out;
}

EventTexts TextsOf(const Item& item) {
  // Filled by position, so the order must match the fields of EventTexts.
  return {item.summary, item.description, item.date, item.timed, item.hour, item.minute};
}

std::string Utf8Joined(const Rows& rows) {
  Rows lines;
  for (const std::string& row : rows) lines.push_back(ToUtf8(row));
  return JoinLines(lines);
}

}  // namespace pw::interchange::sync_events
