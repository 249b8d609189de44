#include "notes/notes_screen.h"

#include <span>

#include "notes/notes_rules.h"
#include "notes/screen_rules.h"
#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/help.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"

namespace pw::notes {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

constexpr int kHelpPage = 5;
// The editor pane over the note area.
constexpr int kPaneC0 = 8, kPaneR0 = 6, kPaneW = 55, kPaneH = 17;

class NotesScreen {
 public:
  NotesScreen(Kit& kit, NoteFiles& files, std::string_view banner)
      : kit_(kit), in_(kit.input), files_(files), banner_(banner) {}

  void Run() {
    Draw();
    const auto act = [this](NotesAction a) { return Act(a); };
    do {
      screenkit::WaitEvent(kit_);
    } while (screenkit::rules::Run(std::span(kNotesRules), in_, {}, act) !=
             screenkit::rules::Then::kLeaveScreen);
    in_.Key = 0;
    in_.MouseButtons = 0;
  }

 private:
  // False when the action ended the event.
  bool Act(NotesAction action) {
    switch (action) {
      case NotesAction::kUpdate:
        Update();
        break;
      case NotesAction::kPrint:
        return Print();
      case NotesAction::kDelete:
        Delete();
        break;
      case NotesAction::kHelp:
        screenkit::ShowHelp(kit_, kHelpPage);
        screenkit::WaitEvent(kit_);
        in_.MouseButtons = 0;
        in_.Key = 0;
        Draw();
        break;
      case NotesAction::kLeave:
        break;
    }
    return true;
  }

  void Draw() {
    screenkit::Graph& g = kit_.graph;
    const screenkit::ColourScheme& c = kit_.colours;
    screenkit::ShowClock(kit_, 525, 3, false);
    screenkit::DrawScreenFrame(kit_, {.palette = false, .background_top = 38});
    screenkit::DrawPanel(kit_, 60, 50, 520, 240);
    g.SetColor(0);
    screenkit::DateHeader(kit_, 135, 4);
    g.OutTextXY(5, 4, "ESC");
    g.OutTextXY(250, 4, "    [NOTE]");
    g.OutTextXY(50, 340, banner_);
    FillBox(kit_, 0, 16, 720, 34, 0, c.MenuBarColour, 1);
    screenkit::DrawButton(kit_, 10, 19, 50, 12, "Help");
    screenkit::DrawButton(kit_, 70, 19, 60, 12, "Update");
    screenkit::DrawButton(kit_, 140, 19, 60, 12, "Delete");
    screenkit::DrawButton(kit_, 210, 19, 60, 12, "Print");
    screenkit::ShowClock(kit_, 525, 3, false);
    g.SetColor(0);
    // A note that cannot be read is shown empty, and it is an empty note that the editor,
    // the printer and a write then get, not whatever record of another file the buffer holds.
    if (!ShowNoteText(kit_, files_)) files_.NoteBuffer = NoteRecord{};
  }

  // Edits the note and writes record 0, changed or not.
  void Update() {
    screenkit::EditText(kit_, files_.NoteBuffer.Body, kPaneC0, kPaneR0, kPaneW, kPaneH, 0);
    in_.Key = 0;
    files_.OpenNoteFile(kNoteFile);
    files_.WriteNoteRecord(0);
    files_.CloseNoteFile();
    Draw();
  }

  // Prints the 18 lines of the note area; false after a printer error (the screen is then
  // drawn again and the event is done with).
  bool Print() {
    kit_.PrinterError = false;
    screenkit::CheckPrinter(kit_, 1);
    if (kit_.PrinterError) {
      in_.Key = 0;
      in_.ExtKey = 0;
      Draw();
      return false;
    }
    screenkit::PrintPane(kit_, files_.NoteBuffer.Body, kPaneC0, kPaneR0, kPaneW, kPaneH);
    in_.Key = 0;
    in_.ExtKey = 0;
    return true;
  }

  // Asks first; a yes empties every cell of the note and writes it with its heading as read.
  void Delete() {
    kit_.platform.clock.Delay(100);
    FillBox(kit_, 78, 106, 552, 142, 0, 0, 1);
    FillBox(kit_, 80, 108, 550, 140, 7, 4, 1);
    kit_.graph.OutTextXY(96, 120, "  DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? ");
    screenkit::WaitEvent(kit_);
    if (IsHotKey(in_, 'y')) {
      files_.OpenNoteFile(kNoteFile);
      files_.NoteBuffer.ClearBody();
      files_.WriteNoteRecord(0);
      files_.CloseNoteFile();
    }
    Draw();
  }

  Kit& kit_;
  screenkit::InputState& in_;
  NoteFiles& files_;
  std::string_view banner_;
};

}  // namespace

void DrawNoteArea(Kit& kit, screenkit::ConstBodyCells body, bool draw_gaps) {
  for (int i = 0; i < kNoteAreaRows; ++i) {
    for (int j = 0; j < kNoteAreaColumns; ++j) {
      const uint8_t code = body[static_cast<size_t>(kNoteAreaColumns * i + j + 1)];
      if (code == screenkit::kGapCell && !draw_gaps) continue;
      const char ch = static_cast<char>(code);
      kit.graph.OutTextXY(kNoteAreaX + 9 * j, kNoteAreaY + 12 * i, std::string_view(&ch, 1));
    }
  }
}

bool ShowNoteText(Kit& kit, NoteFiles& files) {
  files.OpenNoteFile(kNoteFile);
  files.ReadNoteRecord(0);
  const bool read = files.IoResult() == 0;
  if (read) {
    kit.graph.SetColor(kit.colours.FieldTextColour);
    DrawNoteArea(kit, files.NoteBuffer.Body, false);
  }
  files.CloseNoteFile();
  return read;
}

void RunNotes(Kit& kit, NoteFiles& files, std::string_view banner) {
  NotesScreen(kit, files, banner).Run();
}

}  // namespace pw::notes
