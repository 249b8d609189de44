/*
 * Turns contact cards into comma-separated text and reads such text back, with the header's
 * captions tying each column to a slot of a card. Writing passes the nine slots of a style and the
 * joined notes through one quoting routine. Reading first checks the whole text, then pulls
 * records from a reader that keeps its position and line number between calls. The first record
 * must be the header: it settles the style and the meaning of each column before any card is
 * built. Each later record becomes a row handed to a callback, or gathered in a list by the
 * simpler overload.
 */
#include "interchange/csv.h"

#include <optional>

#include "interchange/content_lines.h"
#include "interchange/input_error.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

// Quotes only when needed, doubling inner quotes: 5" pipe becomes "5"" pipe".
void AppendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Splits the text into records of fields, each with the line it starts on.
class CsvReader {
 public:
  // A byte order mark left in place would become part of the first caption, which would then match
  // nothing.
  explicit CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // False at the end.
  bool Next(std::vector<std::string>& fields, int& line) {
    // A line break at the very end of the text starts no further record, while a comma there still
    // yields a last empty field.
    fields.clear();
    if (pos_ >= text_.size()) return false;
    // Taken before the fields are read, since a quoted field may hold line breaks that move line_
    // on.
    line = line_;
    std::string field;
    while (true) {
      if (pos_ < text_.size() && text_[pos_] == '"') {
        ReadQuoted(field);
      } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
               text_[pos_] != '\n') {
          if (text_[pos_] == '"') throw InputError{line_, "a quote inside a field not quoted"};
          field += text_[pos_++];
        }
      }
      if (field.size() > kMaxTextLength) {
        throw InputError{line_,
                         "a field longer than " + std::to_string(kMaxTextLength) + " characters"};
      }
      fields.push_back(std::move(field));
      field.clear();
      if (pos_ >= text_.size()) return true;
      const char c = text_[pos_++];
      if (c == ',') continue;
      // CR LF counts as one line end; a lone CR or LF ends the record too.
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
      return true;
    }
  }

 private:
  // Expects pos_ on the opening quote and leaves it on a comma, a line end or the end of the text,
  // as Next relies on.
  void ReadQuoted(std::string& field) {
    const int opened = line_;
    ++pos_;
    while (true) {
      if (pos_ >= text_.size()) throw InputError{opened, "a quoted field that is not closed"};
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          field += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c == '\n') ++line_;
      field += c;
      // Tested at each character, so a quote left open stops at the limit instead of swallowing
      // the rest of the text.
      if (field.size() > kMaxTextLength) {
        throw InputError{opened,
                         "a field longer than " + std::to_string(kMaxTextLength) + " characters"};
      }
    }
    if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') {
      throw InputError{line_, "text after the closing quote of a field"};
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

bool Is(std::string_view a, std::string_view b) {
  return platform::EqualNoCase(a, b);
}

// The field number of `caption` in a style, or -1.
int FieldOf(Style style, std::string_view caption) {
  for (size_t i = 0; i < 9; ++i) {
    if (Is(CaptionOf(style, i), caption)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string CsvHeader(Style style) {
  std::string out;
  // Same column order as CsvRecord, which must change along with it.
  for (size_t i = 0; i < 9; ++i) {
    AppendField(out, CaptionOf(style, i));
    out += ',';
  }
  out += kNotesCaption;
  out += "\r\n";
  return out;
}

std::string CsvRecord(const Contact& contact, Style style) {
  std::string out;
  for (size_t i = 0; i < 9; ++i) {
    AppendField(out, contact[SlotOf(style, i)]);
    out += ',';
  }
  std::string notes;
  for (size_t i = 0; i < contact.notes.size(); ++i) {
    if (i > 0) notes += "\r\n";
    notes += contact.notes[i];
  }
  AppendField(out, notes);
  out += "\r\n";
  return out;
}

CsvCards ReadCsv(std::string_view text) {
  CsvCards result;
  result.ignored_columns =
      ReadCsv(text, [&](ReadRow&& row) { result.rows.push_back(std::move(row)); });
  return result;
}

std::vector<std::string> ReadCsv(std::string_view text,
                                 const std::function<void(ReadRow&&)>& each) {
  // Runs over the whole text first, so a bad byte is reported before any row reaches the callback.
  CheckText(text);
  CsvReader reader(text);
  std::vector<std::string> fields;
  int line = 0;
  CsvCards result;
  if (!reader.Next(fields, line)) throw InputError{1, "no header line"};
  // A copy, because Next reuses fields for every record.
  const std::vector<std::string> header = fields;
  int matches[3] = {0, 0, 0};
  for (const std::string& name : header) {
    for (const Style style : {Style::kBusiness, Style::kPersonal}) {
      if (FieldOf(style, Trim(name)) >= 0) ++matches[static_cast<int>(style)];
    }
  }
  // A tie goes to business: 2 matches each keep it, 2 against 3 choose personal.
  const Style style = matches[2] > matches[1] ? Style::kPersonal : Style::kBusiness;
  // What each column holds: a slot, the notes, or nothing.
  std::vector<std::optional<Slot>> slots;
  // Runs parallel to slots and header, one entry a column.
  std::vector<bool> is_notes;
  bool any = false;
  for (const std::string& name : header) {
    const int field = FieldOf(style, Trim(name));
    slots.push_back(field >= 0 ? std::optional<Slot>(SlotOf(style, static_cast<size_t>(field)))
                               : std::nullopt);
    is_notes.push_back(Is(Trim(name), kNotesCaption));
    any |= field >= 0 || is_notes.back();
    if (field < 0 && !is_notes.back() && !Trim(name).empty()) {
      result.ignored_columns.push_back(name);
    }
  }
  if (!any) {
    throw InputError{1,
                     "the header names no field of a card (COMPANY, CONTACT ... or NAME, "
                     "PHONE ... and NOTES)"};
  }
  while (reader.Next(fields, line)) {
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    // Surplus fields are accepted while empty, as trailing commas leave them.
    if (fields.size() > header.size()) {
      for (size_t i = header.size(); i < fields.size(); ++i) {
        if (!fields[i].empty()) throw InputError{line, "more fields than the header names"};
      }
    }
    ReadRow row;
    row.line = line;
    for (size_t i = 0; i < fields.size() && i < header.size(); ++i) {
      if (slots[i]) {
        row.contact[*slots[i]] = fields[i];
      } else if (!is_notes[i] && !fields[i].empty() && !Trim(header[i]).empty()) {
        row.dropped.push_back(header[i]);
      } else if (is_notes[i]) {
        row.contact.notes = SplitLines(fields[i]);
        while (!row.contact.notes.empty() && TrimRight(row.contact.notes.back()).empty()) {
          row.contact.notes.pop_back();
        }
      }
    }
    // Rows before a faulty record have already been handed over when the error is thrown, so a
    // caller wanting all or nothing must hold them back.
    each(std::move(row));
  }
  return result.ignored_columns;
}

}  // namespace pw::interchange
