// Texts between the suite's files, which hold code page 437 in fixed fields and grids of
// cells, and the UTF-8 lines that calendars and address books exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pw::interchange {

// What was lost in bringing texts into the suite's fields.
struct Losses {
  int replaced = 0;  // characters without a code page 437 form, stored as "?"
  int cut = 0;       // texts cut to their field's capacity
};

// Record text (code page 437) as UTF-8. Byte 0 is a blank; the control bytes keep the graphic
// characters the screen shows for them, so no line break can come out of a one-line field.
std::string ToUtf8(std::string_view cp437);

// UTF-8 as code page 437, one byte a character. A tab becomes a blank; a character without a
// code page 437 form, a control character among them, becomes "?" and counts in `losses`.
// The text must be valid UTF-8 (the readers check their input whole).
std::string ToCp437(std::string_view utf8, Losses& losses);

// `text` cut to `capacity` bytes; a cut counts in `losses`.
std::string Fit(std::string text, size_t capacity, Losses& losses);

// Splits on LF, CR LF or CR.
std::vector<std::string> SplitLines(std::string_view text);
// Blanks at the end removed.
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);
// Joined with LF, the empty lines at the end left out.
std::string JoinLines(const std::vector<std::string>& lines);

// The cells of a note's body: cell 0 holds no character, cells 1 to 1500 the text in rows of
// the editor's width (49 for a day note, 54 for a reminder's note).
inline constexpr size_t kBodyCells = 1501;
inline constexpr size_t kDayNoteRow = 49;
inline constexpr size_t kReminderRow = 54;
using Body = std::span<const uint8_t, kBodyCells>;

// The rows of the body as lines: every row of `width` cells up to cell 1500, the cells that
// show blank (0, 6 and 255) as blanks, blanks at the end of each row and empty rows at the end
// of the note dropped. Code page 437.
std::vector<std::string> BodyRows(Body body, size_t width);

// The rows that fit in a body: whole rows only.
inline size_t BodyRowCount(size_t width) {
  return (kBodyCells - 1) / width;
}

// Lines wrapped into rows of `width` cells as the editor wraps typing: a longer line breaks
// after its last blank that leaves the row's words whole, or inside a word that fills a row.
// Blanks at the end of each row are dropped.
std::vector<std::string> WrapRows(const std::vector<std::string>& lines, size_t width);

// Writes `rows` into the body from row `first_row` (rows of `width` cells); the cells of each
// row after its text become 0. Rows that do not fit are left out.
void PutRows(std::span<uint8_t, kBodyCells> body, size_t width, size_t first_row,
             const std::vector<std::string>& rows);

}  // namespace pw::interchange
