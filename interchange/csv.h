// Cards as comma-separated values (RFC 4180): a header of the phonebook style's captions and
// NOTES, then one record a card, CR LF ended, a field quoted when it holds a comma, a quote or
// a line break.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/cards.h"

namespace pw::interchange {

std::string CsvHeader(Style style);
// One record; the note lines joined by CR LF inside the NOTES field.
std::string CsvRecord(const Contact& contact, Style style);

struct ReadRow {
  int line = 0;
  Contact contact;
  std::vector<std::string> dropped;  // the columns with no place that hold a text here
};

struct CsvCards {
  std::vector<ReadRow> rows;
  std::vector<std::string> ignored_columns;  // header names that are no caption
};

// The cards of a CSV text whose header names captions of either style (the style whose
// captions it names most decides what PHONE means). Throws InputError for a quoted field that
// is not closed, text after a closing quote, a record with more fields than the header, a
// header with no caption, text that is not UTF-8 or a field longer than kMaxTextLength.
CsvCards ReadCsv(std::string_view text);
// The same, a row at a time; returns the ignored columns.
std::vector<std::string> ReadCsv(std::string_view text, const std::function<void(ReadRow&&)>& each);

}  // namespace pw::interchange
