#include "notes/day_note.h"

#include <algorithm>
#include <string>

#include "screenkit/date_header.h"
#include "screenkit/editor_pane.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"

namespace pw::notes {
namespace {

// The editor pane of a day note: 16 rows of 49 cells at (81, 108).
constexpr int kPaneC0 = 9, kPaneR0 = 9, kPaneW = 50, kPaneH = 15;
constexpr int kEditMode = 4;
// The view window shows the first 15 rows.
constexpr int kViewRows = 15;
constexpr int kRowCells = kPaneW - 1;

enum class Pick { kFirst, kLast };

// Reads the counted records of HAPPOINT.DAT and returns the first or last one whose heading
// is `key`. A record that cannot be read is passed over. The last free record is looked for
// from the end backward, and a note's key only in the records that hold data, so that a huge
// sparse file costs no more than the notes in it.
std::optional<int32_t> Search(NoteFiles& f, std::string_view key, Pick pick) {
  std::optional<int32_t> found;
  f.OpenNoteFile("HAPPOINT.dat");
  if (key.empty() && pick == Pick::kLast) {
    for (int32_t i = f.NoteRecordCount - 1; i >= 0 && !found; --i) {
      f.ReadNoteRecord(i);
      if (f.IoResult() == 0 && f.NoteBuffer.Heading.Text().empty()) found = i;
    }
  } else {
    for (int32_t i = f.NextDataRecord(0); i < f.NoteRecordCount; i = f.NextDataRecord(i + 1)) {
      f.ReadNoteRecord(i);
      if (f.IoResult() != 0 || f.NoteBuffer.Heading.Text() != key) continue;
      found = i;
      if (pick == Pick::kFirst) break;
    }
  }
  f.CloseNoteFile();
  f.IoResult();
  return found;
}

void RedrawCalendar(Calendar& cal) {
  DrawCalendarScreen(cal);
  DrawMonthFrame(cal);
  DrawMonthDays(cal, 0);
  DrawMonthDays(cal, 1);
  cal.kit.input.ExtKey = 0;
  cal.kit.input.Key = 0;
}

// The window frame the view and the new note share.
void DrawNoteWindow(screenkit::Kit& kit) {
  screenkit::DrawPanel(kit, 58, 47, 509, 256);
  kit.graph.SetColor(0);
  kit.graph.Rectangle(62, 60, 566, 302);
}

void WriteRecord(NoteFiles& f, int32_t n) {
  f.OpenNoteFile("HAPPOINT.dat");
  f.WriteNoteRecord(n);
  f.CloseNoteFile();
}

}  // namespace

std::optional<int32_t> FindDayNote(Calendar& cal) {
  return Search(cal.notes.files, BuildDateKey(cal), Pick::kLast);
}

std::optional<int32_t> FindFirstDayNote(Calendar& cal) {
  return Search(cal.notes.files, BuildDateKey(cal), Pick::kFirst);
}

std::optional<int32_t> FindFreeNote(Calendar& cal) {
  BuildDateKey(cal);
  return Search(cal.notes.files, "", Pick::kLast);
}

void ShowDayNote(Calendar& cal, int32_t n) {
  screenkit::Kit& kit = cal.kit;
  NoteFiles& f = cal.notes.files;
  f.OpenNoteFile("HAPPOINT.dat");
  f.ReadNoteRecord(n);
  f.CloseNoteFile();
  f.IoResult();
  DrawNoteWindow(kit);
  screenkit::DrawLabelBox(kit, 480, 68, 550, 83, 0, 7, "Update ?");
  screenkit::DrawLabelBox(kit, 80, 68, 140, 83, 0, 7, "Print");
  screenkit::Graph& g = kit.graph;
  g.SetColor(kit.colours.FieldTextColour);
  g.Line(61, 90, 566, 90);
  screenkit::DateHeader(kit, 320, 70);
  // Every cell is drawn as it is, a gap cell (6) too.
  const auto& body = f.NoteBuffer.Body;
  for (int i = 0; i < kViewRows; ++i) {
    for (int j = 0; j < kRowCells; ++j) {
      const char ch = static_cast<char>(body[static_cast<size_t>(kRowCells * i + j + 1)]);
      g.OutTextXY(90 + 9 * j, 108 + 12 * i, std::string_view(&ch, 1));
    }
  }
}

void PrintDayNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  kit.PrinterError = false;
  screenkit::CheckPrinter(kit, 1);
  if (kit.PrinterError) return;
  const NoteRecord& note = cal.notes.files.NoteBuffer;
  const std::string rule(78, '-');
  screenkit::PrinterWriteLn(kit, rule);
  screenkit::PrinterWriteLn(kit, "NOTE FOR " + std::string(note.Heading.Text()));
  screenkit::PrinterWriteLn(kit, rule);
  screenkit::PrintPane(kit, note.Body, kPaneC0, kPaneR0, kPaneW, kPaneH);
}

void UpdateDayNote(Calendar& cal) {
  if (const std::optional<int32_t> found = FindFirstDayNote(cal)) {
    ShowDayNote(cal, *found);
    screenkit::EditText(cal.kit, cal.notes.files.NoteBuffer.Body, kPaneC0, kPaneR0, kPaneW, kPaneH,
                        kEditMode);
    WriteRecord(cal.notes.files, *found);
  }
  RedrawCalendar(cal);
}

void AddDayNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  NoteFiles& f = cal.notes.files;
  if (FindDayNote(cal)) {
    // A day never gets a second note: Add opens the one it has.
    UpdateDayNote(cal);
  } else {
    const std::optional<int32_t> free_record = FindFreeNote(cal);
    f.OpenNoteFile("HAPPOINT.dat");
    DrawNoteWindow(kit);
    kit.graph.Line(61, 92, 566, 92);
    screenkit::DateHeader(kit, 320, 70);
    f.NoteBuffer.Heading.SetText(BuildDateKey(cal));
    f.NoteBuffer.ClearBody();
    screenkit::EditText(kit, f.NoteBuffer.Body, kPaneC0, kPaneR0, kPaneW, kPaneH, kEditMode);
    if (free_record) {
      f.WriteNoteRecord(*free_record);
    } else {
      f.AppendNoteRecord();  // the file grows by one record
    }
    f.CloseNoteFile();
    f.IoResult();
  }
  DrawCalendarScreen(cal);
  DrawMonthFrame(cal);
  DrawMonthDays(cal, 1);
  RefreshCalendar(cal);
  kit.input.ExtKey = 0;
  kit.input.Key = 0;
}

void DeleteDayNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  kit.platform.clock.Delay(100);
  screenkit::FillBox(kit, 78, 106, 552, 142, 0, 0, 1);
  screenkit::FillBox(kit, 80, 108, 550, 140, 7, 4, 1);
  kit.graph.OutTextXY(180, 120, "DO YOU WANT TO DELETE THIS NOTE [Y/N] ?");
  screenkit::WaitEvent(kit);
  if (kit.input.Key != 'y' && kit.input.Key != 'Y') return;
  NoteFiles& f = cal.notes.files;
  const std::string key = BuildDateKey(cal);
  // Every record the table holds under the day's key becomes a free record. The table may be
  // older than the file (another program may have written it since), so a record is freed
  // only while it still holds the day's note.
  f.OpenNoteFile("HAPPOINT.dat");
  for (const auto& [n, entry] : cal.notes.DayKeyTable) {
    if (entry != key) continue;
    f.ReadNoteRecord(n);
    const bool still_the_days = f.IoResult() == 0 && f.NoteBuffer.Heading.Text() == key;
    f.NoteBuffer.Heading.SetText("");
    f.NoteBuffer.ClearBody();
    if (still_the_days) f.WriteNoteRecord(n);
  }
  f.NoteBuffer.Heading.SetText("");
  f.NoteBuffer.ClearBody();
  f.CloseNoteFile();
  f.IoResult();
}

void CutDayNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  NoteFiles& f = cal.notes.files;
  if (const std::optional<int32_t> found = FindDayNote(cal)) {
    f.OpenNoteFile("HAPPOINT.dat");
    f.ReadNoteRecord(*found);
    f.CloseNoteFile();
    if (f.IoResult() == 0) cal.notes.NoteClipboard = f.NoteBuffer.Body;
  }
  // Cut copies: the note stays where it is.
  kit.graph.SetColor(0);
  kit.graph.OutTextXY(250, 268, "   CUTTING NOTE");
  kit.platform.clock.Delay(600);
  screenkit::FillBox(kit, 240, 265, 400, 280, 0, 7, 1);
}

void PasteDayNote(Calendar& cal) {
  screenkit::Kit& kit = cal.kit;
  kit.graph.SetColor(0);
  kit.graph.OutTextXY(200, 268, "  PASTE TO THIS NOTE [Y/N] ?");
  screenkit::WaitKey(kit);  // a click cannot answer
  screenkit::FillBox(kit, 200, 265, 460, 280, 0, 7, 1);
  if (kit.input.Key != 'y' && kit.input.Key != 'Y') return;
  // Paste replaces the text of the day's note; it never makes one.
  if (const std::optional<int32_t> found = FindFirstDayNote(cal)) {
    NoteFiles& f = cal.notes.files;
    f.NoteBuffer.Heading.SetText(cal.date_key);
    f.NoteBuffer.Body = cal.notes.NoteClipboard;
    WriteRecord(f, *found);
  }
  RedrawCalendar(cal);
}

}  // namespace pw::notes
