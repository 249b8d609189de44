// The reminder window, the drawing of one reminder in it and the due test: what the Reminders
// screen shows of an open slot and what the start-up pop-up shows of today's reminder.
#include "notes/notes_screen.h"
#include "notes/reminders.h"
#include "notes/screen_rules.h"
#include "screenkit/primitives.h"

namespace pw::notes {

using screenkit::Kit;

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool IsReminderDue(std::string_view heading, int month, int day) {
  size_t slash = 0;  // where the "/" is; 0 = none
  if (heading.size() > 2 && heading[2] == '/') {
    slash = 2;
  } else if (heading.size() > 1 && heading[1] == '/') {
    slash = 1;
  }
  if (slash == 0) return false;  // no month: it reads as 0, which no day has
  const std::string_view month_text = heading.substr(0, slash);
  std::string_view day_text = heading.substr(slash + 1, 2);
  if (day_text.size() == 2 && !IsDigit(day_text[1])) day_text = day_text.substr(0, 1);
  const int m = ReadDecimal(month_text), d = ReadDecimal(day_text);
  return m != 0 && d != 0 && m == month && d == day;
}

std::optional<int> FindDueReminder(NoteFiles& files, int month, int day) {
  std::optional<int> due;
  files.OpenNoteFile(kReminderFile);
  for (int slot = 0; slot < kReminderSlots && !due; ++slot) {
    files.ReadNoteRecord(slot);
    if (files.IoResult() != 0) continue;
    if (IsReminderDue(files.NoteBuffer.Heading.Text(), month, day)) due = slot;
  }
  files.CloseNoteFile();
  return due;
}

void DrawReminderWindow(Kit& kit) {
  screenkit::Graph& g = kit.graph;
  screenkit::FillBox(kit, 50, 300, 600, 325, kit.colours.BackPenColour, kit.colours.BackColour,
                     kit.back_pattern);
  screenkit::DrawPanel(kit, 50, 34, 530, 264);
  g.SetColor(0);
  g.Rectangle(52, 44, 581, 65);
  g.Rectangle(139, 49, 450, 62);
  g.Rectangle(52, 44, 580, 66);
  g.Rectangle(52, 44, 580, 300);
  g.Rectangle(53, 68, 577, 297);
  g.OutTextXY(75, 53, "  DATE                                               UPDATE ?");
  g.SetColor(0);
}

bool ShowReminder(Kit& kit, NoteFiles& files, int slot) {
  files.OpenNoteFile(kReminderFile);
  files.ReadNoteRecord(slot);
  const bool read = files.IoResult() == 0;
  if (read) {
    kit.graph.SetColor(kit.colours.FieldTextColour);
    kit.graph.OutTextXY(152, 52, files.NoteBuffer.Heading.Text());
    DrawNoteArea(kit, files.NoteBuffer.Body, false);
  }
  files.CloseNoteFile();
  return read;
}

}  // namespace pw::notes
