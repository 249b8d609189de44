/*
 * Rewrites single properties in the text of a vCard or iCalendar file and leaves the other lines
 * as they stood. EditCard and EditEvent first work out which properties differ between `before`
 * and `after`, and return the text untouched when none do. Otherwise they pass EditComponent two
 * callbacks: one decides line by line whether to keep, replace or drop, the other adds changed
 * properties that had no line. The callbacks share the set `seen`, so the appending one relies on
 * the lines having been walked first. WithUid works apart from this and copies the text around
 * each UID line.
 */
#include "interchange/sync_edit.h"

#include <libical/ical.h>

#include <cstdio>
#include <map>
#include <set>

#include "interchange/content_lines.h"
#include "interchange/sync_vdir.h"
#include "interchange/text.h"
#include "interchange/vcard.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

bool Is(std::string_view a, std::string_view b) {
  return platform::EqualNoCase(a, b);
}

// "NAME;PARAMS" of a line as written, unfolded, without its value.
std::string HeadOf(std::string_view text, const ContentLine& line) {
  std::string logical;
  const std::string_view raw = text.substr(line.begin, line.end - line.begin);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      // A fold is a line break plus one blank, so exactly one is dropped; a second blank belongs
      // to the content.
      if (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t')) ++i;
      continue;
    }
    logical += raw[i];
  }
  bool quoted = false;
  for (size_t i = 0; i < logical.size(); ++i) {
    // A colon inside a quoted parameter value does not end the head.
    if (logical[i] == '"') quoted = !quoted;
    if (logical[i] == ':' && !quoted) return logical.substr(0, i);
  }
  return logical;
}

std::string Folded(std::string_view line) {
  std::string out;
  AppendFolded(out, line);
  return out;
}

// Which of the suite's phone slots a TEL line fills when it is the first of its kind, as the
// reader sorts them.
enum class TelKind { kPhone, kWork, kFax, kNone };
// The order of the tests decides lines with several types: TYPE=WORK,FAX is a fax, and a work
// pager counts as a work phone. A type not tested here, such as CELL, falls to kPhone.
TelKind KindOfTel(const ContentLine& line) {
  if (line.Has("TYPE", "FAX")) return TelKind::kFax;
  if (line.Has("TYPE", "WORK")) return TelKind::kWork;
  if (line.Has("TYPE", "PAGER")) return TelKind::kNone;
  return TelKind::kPhone;
}

// Tells whether the line's parameters declare an encoding or character set. Such a head would
// misdescribe a plain new value, so EditCard then takes the whole rendered line instead of keeping
// the head.
bool Encoded(const ContentLine& line) {
  for (const ContentParam& p : line.params) {
    if (p.name == "ENCODING" || p.name == "CHARSET") return true;
    if (p.name == "TYPE") {
      for (const std::string& v : p.values) {
        if (Is(v, "QUOTED-PRINTABLE") || Is(v, "BASE64")) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string EditCard(std::string_view text, const Contact& before, const Contact& after,
                     Style style, std::string_view uid) {
  // The lines VCardOf writes for the new texts, by what they hold.
  const std::string rendered = VCardOf(after, style, uid);
  // Keyed by property name, with TEL split by kind so that its three slots can change separately.
  // A key missing here means the new card has no such property, which the callbacks below take as
  // removal.
  std::map<std::string, std::string> lines;
  {
    ContentLineReader reader(rendered);
    ContentLine line;
    while (reader.Next(line)) {
      std::string key = line.name;
      if (key == "TEL") {
        const TelKind k = KindOfTel(line);
        key = k == TelKind::kFax ? "TEL-FAX" : k == TelKind::kWork ? "TEL-WORK" : "TEL-PHONE";
      }
      lines[key] = rendered.substr(line.begin, line.end - line.begin);
    }
  }
  std::set<std::string> change;
  auto differs = [&](Slot s) { return before[s] != after[s]; };
  // On a card with no name, a changed organisation rewrites FN and N as well.
  if (differs(Slot::kName) || (after[Slot::kName].empty() && differs(Slot::kOrganisation))) {
    change.insert({"FN", "N"});
  }
  if (differs(Slot::kOrganisation)) change.insert("ORG");
  if (differs(Slot::kTitle)) change.insert("TITLE");
  if (differs(Slot::kPhone)) change.insert("TEL-PHONE");
  if (differs(Slot::kWorkPhone)) change.insert("TEL-WORK");
  if (differs(Slot::kFax)) change.insert("TEL-FAX");
  // Four slots share the one ADR line, so a change in any of them rewrites it.
  if (differs(Slot::kAddress) || differs(Slot::kCity) || differs(Slot::kState) ||
      differs(Slot::kZip)) {
    change.insert("ADR");
  }
  if (before.notes != after.notes) change.insert("NOTE");
  if (differs(Slot::kComment)) change.insert("X-COMMENT");
  if (differs(Slot::kOther)) change.insert("X-OTHER");
  if (change.empty()) return std::string(text);

  // Whether the file keeps its "other" in X-OTHER or, lacking one, in its first EMAIL.
  bool has_other = false;
  {
    ContentLineReader reader(text);
    ContentLine line;
    while (reader.Next(line)) has_other |= line.name == "X-OTHER";
  }
  // Changed keys for which a line has been met. It marks later lines of the same key as repeats
  // and tells `append` what is still to be added.
  std::set<std::string> seen;
  // Reads a rendered line back to strip its head and folds. The value stays escaped, ready to
  // follow another head.
  const auto value_of = [&](const std::string& key) {
    const auto it = lines.find(key);
    if (it == lines.end()) return std::string();
    std::string value;
    ContentLineReader reader(it->second);
    ContentLine line;
    if (reader.Next(line)) value = line.value;
    return value;
  };
  const auto edit = [&](const ContentLine& line) -> LineEdit {
    std::string key = line.name;
    bool keep_head = false;
    if (key == "TEL") {
      // Empty numbers and pagers stay and are not entered in `seen`, so the next TEL line can
      // still be the first of its kind.
      if (Trim(Unescape(line.value)).empty()) return {};
      const TelKind k = KindOfTel(line);
      if (k == TelKind::kNone) return {};
      key = k == TelKind::kFax ? "TEL-FAX" : k == TelKind::kWork ? "TEL-WORK" : "TEL-PHONE";
      keep_head = true;
    } else if (key == "EMAIL") {
      // EMAIL stands in for X-OTHER only in a file without one; otherwise a change would land in
      // both lines.
      if (has_other) return {};
      key = "X-OTHER";
      keep_head = true;
    } else if (key == "ADR") {
      keep_head = true;
    }
    if (change.count(key) == 0) return {};
    // Reached only for changed keys, so `seen` never holds a key that needs no edit.
    const bool first = seen.insert(key).second;
    if (!first) {
      // Only the first of a kind holds the suite's text; further NOTE lines went into it.
      return key == "NOTE" ? LineEdit{false, ""} : LineEdit{};
    }
    const auto it = lines.find(key);
    // Keeping the file's head saves parameters the suite has no slot for: TEL;TYPE=CELL:1 with a
    // new number 2 becomes TEL;TYPE=CELL:2.
    if (keep_head && !Encoded(line)) {
      std::string value = value_of(key);
      if (key == "ADR") {
        // An ADR value has seven parts, the country last. The suite has no slot for the country,
        // so it is taken from the file, while street, city, state and zip come from the new card.
        // Old ;;1 Elm St;Troy;NY;12180;USA with a new street gives ;;9 Oak Ave;Troy;NY;12180;USA.
        // The resize pads short values so that the indexes below exist.
        std::vector<std::string> old = SplitComponents(line.value);
        old.resize(7);
        const std::string country = Escape(old[6]);
        std::vector<std::string> parts = SplitComponents(value);
        parts.resize(7);
        value = ";;" + Escape(parts[2]) + ";" + Escape(parts[3]) + ";" + Escape(parts[4]) + ";" +
                Escape(parts[5]) + ";" + country;
        // With no new address the line goes, unless a country is left to keep; then ;;;;;;USA
        // remains.
        if (it == lines.end() && country.empty()) return {false, ""};
      } else if (it == lines.end()) {
        return {false, ""};
      }
      return {false, Folded(HeadOf(text, line) + ":" + value)};
    }
    // An empty replacement deletes the line.
    return {false, it == lines.end() ? std::string() : it->second};
  };
  const auto append = [&](std::string& out) {
    // Adds changed properties the file had no line for, in the set's alphabetical order. A key
    // with no rendered line was emptied and adds nothing.
    for (const std::string& key : change) {
      if (seen.count(key) != 0) continue;
      const auto it = lines.find(key);
      if (it != lines.end()) out += it->second;
    }
  };
  return EditComponent(text, "VCARD", edit, append);
}

namespace {

std::string DateValue(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// Begins right after the property name, since a day needs a parameter and a time does not:
// ;VALUE=DATE:20240305 or :20240305T093000. The time carries no zone.
std::string StartValue(const EventTexts& e) {
  if (!e.timed) return ";VALUE=DATE:" + DateValue(e.date);
  char text[16];
  std::snprintf(text, sizeof text, "T%02d%02d00", e.hour, e.minute);
  return ":" + DateValue(e.date) + text;
}

// The seconds from the old start to the old end, when both can be read.
bool Span(const std::string& start, const std::string& end, long long& seconds) {
  // Text that cannot be read gives a null time, and an end before the start is refused too. From
  // 20240305T090000 to 20240305T103000 the span is 5400.
  const icaltimetype a = icaltime_from_string(start.c_str());
  const icaltimetype b = icaltime_from_string(end.c_str());
  if (icaltime_is_null_time(a) || icaltime_is_null_time(b)) return false;
  seconds = static_cast<long long>(icaltime_as_timet(b)) - icaltime_as_timet(a);
  return seconds >= 0;
}

std::string EndValue(const EventTexts& e, long long seconds) {
  icaltimetype t = icaltime_null_time();
  t.year = e.date.year;
  t.month = e.date.month;
  t.day = e.date.day;
  t.hour = e.timed ? e.hour : 0;
  t.minute = e.timed ? e.minute : 0;
  t.is_date = e.timed ? 0 : 1;
  // Carries minutes over into hours and days: a timed start on 5 March 2024 at 23:30 with 5400
  // seconds gives :20240306T010000.
  icaltime_adjust(&t, 0, 0, 0, static_cast<int>(seconds));
  char text[32];
  if (!e.timed) {
    std::snprintf(text, sizeof text, ";VALUE=DATE:%04d%02d%02d", t.year, t.month, t.day);
  } else {
    std::snprintf(text, sizeof text, ":%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
  }
  return text;
}

}  // namespace

std::string EditEvent(std::string_view text, const EventTexts& before, const EventTexts& after) {
  // The component edited: the first event, else the first to-do.
  std::string component = "VEVENT";
  std::string start_name = "DTSTART";
  std::string old_start, old_end;
  bool has_end = false;
  {
    ContentLineReader reader(text);
    ContentLine line;
    bool event = false, todo = false;
    while (reader.Next(line)) {
      if (line.name == "BEGIN" && Is(line.value, "VEVENT")) event = true;
      if (line.name == "BEGIN" && Is(line.value, "VTODO")) todo = true;
    }
    // A to-do is edited only when the file has no event, and its DUE then plays the part of the
    // start.
    if (!event && todo) {
      component = "VTODO";
      start_name = "DUE";
    }
    // Used only for reading: each line is kept and the result is dropped. Going through
    // EditComponent takes the old start and end from the same component that is edited below.
    EditComponent(
        text, component,
        [&](const ContentLine& l) {
          if (l.name == start_name && old_start.empty()) old_start = l.value;
          if (l.name == "DTEND" && !has_end) {
            has_end = true;
            old_end = l.value;
          }
          return LineEdit{};
        },
        [](std::string&) {});
  }
  const bool summary = before.summary != after.summary;
  const bool description = before.description != after.description;
  // Hour and minute count only when the new event is timed, so leftover values on an all-day event
  // cause no rewrite.
  const bool start = before.date != after.date || before.timed != after.timed ||
                     (after.timed && (before.hour != after.hour || before.minute != after.minute));
  if (!summary && !description && !start) return std::string(text);
  long long span = 0;
  // Span runs only when the start changed and a DTEND exists. If it fails, DTEND is dropped below,
  // so that no old end is left beside a new start.
  const bool keep_span = start && has_end && Span(old_start, old_end, span);
  std::set<std::string> seen;
  const auto edit = [&](const ContentLine& line) -> LineEdit {
    if (line.name == "SUMMARY" && summary) {
      // The insert comes first so that the line is recorded even when the new text is empty.
      // Repeats and emptied texts are both deleted.
      if (!seen.insert("SUMMARY").second || after.summary.empty()) return {false, ""};
      return {false, Folded("SUMMARY:" + Escape(after.summary))};
    }
    if (line.name == "DESCRIPTION" && description) {
      if (!seen.insert("DESCRIPTION").second || after.description.empty()) return {false, ""};
      return {false, Folded("DESCRIPTION:" + Escape(after.description))};
    }
    if (line.name == start_name && start) {
      if (!seen.insert(start_name).second) return {false, ""};
      // The old parameters go with the old value, as a switch between a day and a time changes
      // which ones are valid.
      return {false, Folded(start_name + StartValue(after))};
    }
    if (line.name == "DTEND" && start) {
      if (!keep_span || !seen.insert("DTEND").second) return {false, ""};
      return {false, Folded("DTEND" + EndValue(after, span))};
    }
    return {};
  };
  const auto append = [&](std::string& out) {
    if (summary && seen.count("SUMMARY") == 0 && !after.summary.empty()) {
      AppendFolded(out, "SUMMARY:" + Escape(after.summary));
    }
    if (description && seen.count("DESCRIPTION") == 0 && !after.description.empty()) {
      AppendFolded(out, "DESCRIPTION:" + Escape(after.description));
    }
  };
  return EditComponent(text, component, edit, append);
}

std::string WithUid(std::string_view text, std::string_view uid) {
  std::string out;
  ContentLineReader reader(text);
  ContentLine line;
  // End of the part of `text` already dealt with. Everything between two UID lines is copied
  // unchanged, and a text without a UID comes back as it was, with none added.
  size_t copied = 0;
  while (reader.Next(line)) {
    if (line.name != "UID") continue;
    out.append(text.substr(copied, line.begin - copied));
    AppendFolded(out, "UID:" + std::string(uid));
    copied = line.end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace pw::interchange
