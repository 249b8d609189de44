// The Reminders screen: the list of the fifteen slots and what the menu does with them.
#include "notes/reminders.h"

#include <span>
#include <string>

#include "notes/notes_rules.h"
#include "notes/notes_screen.h"
#include "notes/screen_rules.h"
#include "screenkit/clock.h"
#include "screenkit/date_header.h"
#include "screenkit/editor_pane.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/help.h"
#include "screenkit/input_field.h"
#include "screenkit/primitives.h"
#include "screenkit/printer.h"
#include "screenkit/selection_bar.h"

namespace pw::notes {

using screenkit::FillBox;
using screenkit::Kit;

namespace {

constexpr int kHelpPage = 8;
constexpr int kLastSlot = kReminderSlots - 1;
// The editor pane over the note area.
constexpr int kPaneC0 = 8, kPaneR0 = 6, kPaneW = 55, kPaneH = 17;
// The heading of a deleted reminder.
constexpr std::string_view kDeletedHeading = "                              ";
static_assert(kDeletedHeading.size() == 30);

class RemindersScreen {
 public:
  RemindersScreen(Kit& kit, NoteFiles& files, std::string_view banner)
      : kit_(kit), in_(kit.input), files_(files), banner_(banner) {}

  void Run() {
    selected_ = 0;
    files_.OpenNoteFile("HREMIND.dat");
    files_.CountNoteRecords();
    files_.CloseNoteFile();
    Draw();
    const auto guard = [this](ReminderGuard g) { return ReminderGuardHolds(g, selected_); };
    const auto act = [this](ReminderAction a) { return Act(a); };
    do {
      screenkit::WaitEvent(kit_);
    } while (screenkit::rules::Run(std::span(kReminderRules), in_, {}, guard, act) !=
             screenkit::rules::Then::kLeaveScreen);
    in_.Key = 0;
    in_.MouseButtons = 0;
  }

 private:
  // False when the action ended the event.
  bool Act(ReminderAction action) {
    switch (action) {
      case ReminderAction::kMove:
        Move();
        break;
      case ReminderAction::kDelete:
        Delete();
        break;
      case ReminderAction::kDown:
        if (kit_.MousePresent) kit_.platform.clock.Delay(100);
        screenkit::SelBarDown(kit_, bar_);
        ++selected_;
        break;
      case ReminderAction::kUp:
        if (kit_.MousePresent) kit_.platform.clock.Delay(100);
        screenkit::SelBarUp(kit_, bar_);
        --selected_;
        break;
      case ReminderAction::kOpenSlot:
        return OpenSlot();
      case ReminderAction::kHelp:
        screenkit::ShowHelp(kit_, kHelpPage);
        screenkit::WaitEvent(kit_);
        Draw();
        in_.Key = 0;
        in_.MouseButtons = 0;
        break;
      case ReminderAction::kLeave:
        break;
    }
    return true;
  }

  // Draws the whole screen with the list read from the file; the selection goes to slot 1.
  void Draw() {
    screenkit::Graph& g = kit_.graph;
    const screenkit::ColourScheme& c = kit_.colours;
    screenkit::ShowClock(kit_, 525, 3, false);
    screenkit::DrawScreenFrame(kit_, {.palette = false, .background_top = 38});
    screenkit::DrawPanel(kit_, 60, 45, 520, 270);
    g.SetColor(0);
    g.OutTextXY(5, 4, "ESC");
    // The labels of slots 12 to 15 stand 15 pixels apart, the others 16.
    for (int k = 0; k < kReminderSlots; ++k) {
      const int y = k <= 10 ? 70 + 16 * k : 245 + 15 * (k - 11);
      const std::string number = std::to_string(k + 1);
      g.OutTextXY(70, y, number.size() == 1 ? " " + number : number);
    }
    g.OutTextXY(50, 340, banner_);
    g.OutTextXY(250, 4, "   [REMINDER]");
    FillBox(kit_, 0, 16, 720, 34, 0, c.MenuBarColour, 1);
    screenkit::DrawButton(kit_, 10, 19, 40, 12, "Help");
    screenkit::DrawButton(kit_, 60, 19, 60, 12, "Update");
    screenkit::DrawButton(kit_, 130, 19, 60, 12, "Delete");
    screenkit::DrawButton(kit_, 200, 19, 50, 12, "Move");
    screenkit::DrawButton(kit_, 260, 19, 60, 12, "Print");
    // Update and Print act only in an open slot: their hot letters show black here.
    g.SetColor(0);
    g.OutTextXY(65, 23, "U");
    g.OutTextXY(265, 23, "P");
    g.SetColor(0);
    screenkit::DrawScrollArrow(kit_, 420, 11, 0);
    screenkit::DrawScrollArrow(kit_, 450, 11, 1);
    screenkit::ShowClock(kit_, 525, 3, false);
    g.SetColor(0);
    screenkit::DateHeader(kit_, 135, 4);
    // The red frames of the fifteen slots, left behind by a bar that erases in its own colour.
    screenkit::SelBarInit(kit_, bar_, 98, 65, 474, 4, 4, 16, 0);
    for (int k = 0; k < kLastSlot; ++k) screenkit::SelBarDown(kit_, bar_);
    // A slot that cannot be read shows the heading the buffer already held.
    g.SetColor(0);
    files_.OpenNoteFile(kReminderFile);
    for (int k = 0; k < kReminderSlots; ++k) {
      files_.ReadNoteRecord(k);
      g.OutTextXY(105, 70 + 16 * k, files_.NoteBuffer.Heading.Text());
    }
    files_.CloseNoteFile();
    screenkit::SelBarInit(kit_, bar_, 99, 66, 472, 0, c.FieldColour, 14, 1);
    selected_ = 0;
  }

  // Shows the selected slot (or the one clicked) in the reminder window and does what the
  // next event asks: print it or change it. False when a printer error ended the action.
  bool OpenSlot() {
    if (in_.MouseButtons == 1) {
      for (int k = 0; k < kReminderSlots; ++k) {
        if (66 + 16 * k < in_.MouseY && in_.MouseY < 80 + 16 * k) selected_ = k;
      }
    }
    screenkit::Graph& g = kit_.graph;
    g.SetColor(0);
    g.OutTextXY(360, 4, "# " + std::to_string(selected_ + 1));
    DrawReminderWindow(kit_);
    ShowSelected();
    g.SetColor(0);
    g.OutTextXY(15, 23, "H");
    g.OutTextXY(135, 23, "D");
    g.OutTextXY(205, 23, "M");
    g.SetColor(4);
    g.OutTextXY(65, 23, "U");
    g.OutTextXY(265, 23, "P");
    screenkit::WaitEvent(kit_);
    if (IsHotKey(in_, 'p') || ClickIn(in_, 260, 320, 15, 35)) {
      if (!Print()) return false;
    }
    if (IsHotKey(in_, 'u') || ClickIn(in_, 60, 120, 15, 35)) Change();
    Draw();
    in_.MouseButtons = 0;
    in_.Key = 0;
    return true;
  }

  // ShowReminder for the selected slot. A slot that cannot be read (a file cut short) is an
  // empty reminder from here on, so that what is printed, changed or written back is what
  // the window showed and never the record of another slot or file that the buffer held.
  void ShowSelected() {
    if (!ShowReminder(kit_, files_, selected_)) files_.NoteBuffer = NoteRecord{};
  }

  // The heading, an empty line and the 18 lines of the note area; false after a printer
  // error (the screen is then drawn again).
  bool Print() {
    kit_.PrinterError = false;
    screenkit::CheckPrinter(kit_, 1);
    if (kit_.PrinterError) {
      Draw();
      in_.Key = 0;
      in_.ExtKey = 0;
      return false;
    }
    screenkit::PrinterWriteLn(kit_, files_.NoteBuffer.Heading.Text());
    screenkit::PrinterWriteLn(kit_);
    screenkit::PrintPane(kit_, files_.NoteBuffer.Body, kPaneC0, kPaneR0, kPaneW, kPaneH);
    in_.Key = 0;
    in_.ExtKey = 0;
    return true;
  }

  // A new date and description with the note's editor, or the record written back as read:
  // the note of a reminder is edited only together with a new date and description.
  void Change() {
    files_.OpenNoteFile(kReminderFile);
    files_.ReadNoteRecord(selected_);
    files_.CloseNoteFile();
    ShowSelected();
    screenkit::Graph& g = kit_.graph;
    FillBox(kit_, 93, 85, 557, 162, 0, 0, 1);
    FillBox(kit_, 88, 80, 552, 157, 0, 7, 1);
    g.SetColor(0);
    g.Rectangle(88, 80, 552, 157);
    g.OutTextXY(105, 90, "CHANGE DATE ? [Y/N]");
    screenkit::WaitKey(kit_);
    if (IsHotKey(in_, 'y')) {
      g.SetColor(0);
      g.OutTextXY(105, 104, "Month :");
      g.OutTextXY(105, 118, "Day :");
      g.OutTextXY(105, 130, "Description :");
      screenkit::InputField(kit_, field_, 21, 104, 3, "");
      const std::string month = field_.FieldText;
      screenkit::InputField(kit_, field_, 19, 117, 3, "");
      const std::string day = field_.FieldText;
      screenkit::InputField(kit_, field_, 27, 130, 36, "");
      NoteRecord& record = files_.NoteBuffer;
      record.Heading.SetText(month + "/" + day + " - " + field_.FieldText);
      DrawReminderWindow(kit_);
      g.SetColor(0);
      g.OutTextXY(152, 52, record.Heading.Text());
      DrawNoteArea(kit_, record.Body, true);
      screenkit::EditText(kit_, record.Body, kPaneC0, kPaneR0, kPaneW, kPaneH, 0);
    }
    WriteSlot(selected_);
    in_.ExtKey = 0;
    in_.Key = 0;
  }

  // Asks first; a yes writes the slot as a deleted reminder: 30 blanks and an empty note.
  void Delete() {
    kit_.platform.clock.Delay(100);
    RedBox();
    kit_.graph.OutTextXY(96, 120, "  DO YOU REALLY WANT TO DELETE THIS RECORD. [Y/N] ? ");
    screenkit::WaitEvent(kit_);
    if (IsHotKey(in_, 'y')) {
      files_.NoteBuffer.Heading.SetText(kDeletedHeading);
      files_.NoteBuffer.ClearBody();
      WriteSlot(selected_);
      in_.Key = 0;
    }
    Draw();
  }

  // Copies the selected slot onto the slot whose number the user types; the source keeps its
  // reminder. Only slots 1 to 15 that the file held on entry can be written.
  void Move() {
    screenkit::Graph& g = kit_.graph;
    RedBox();
    FillBox(kit_, 380, 113, 330, 128, 0, 7, 1);
    g.SetColor(0);
    g.Rectangle(380, 113, 330, 128);
    g.SetColor(7);
    g.OutTextXY(96, 118, "MOVE FROM RECORD");
    g.SetColor(14);
    g.OutTextXY(230, 118, std::to_string(selected_ + 1));
    g.SetColor(0);
    g.OutTextXY(270, 118, "TO");
    g.SetColor(7);
    screenkit::InputField(kit_, field_, 43, 117, 3, "");
    const int target = ReadDecimal(field_.FieldText);
    RedBox();
    g.OutTextXY(96, 118, "THIS WILL OVERWRITE RECORD NUMBER ");
    g.SetColor(14);
    g.OutTextXY(368, 118, std::to_string(target));
    g.SetColor(7);
    g.OutTextXY(405, 118, "CONTINUE [Y/N] ?");
    screenkit::WaitEvent(kit_);
    if (IsHotKey(in_, 'y') && target >= 1 && target < files_.NoteRecordCount &&
        target <= kReminderSlots) {
      files_.OpenNoteFile("HREMIND.dat");
      files_.ReadNoteRecord(selected_);
      // A source slot that cannot be read copies nothing.
      if (files_.IoResult() == 0) files_.WriteNoteRecord(target - 1);
      files_.CloseNoteFile();
    }
    selected_ = 0;
    Draw();
  }

  // The red question box of Delete and Move; grey text is selected afterwards.
  void RedBox() {
    FillBox(kit_, 78, 106, 552, 142, 0, 0, 1);
    FillBox(kit_, 80, 108, 550, 140, 7, 4, 1);
  }

  // Writes the buffer as record `slot`. In a file cut short before the slot, the missing slots
  // before it are first written as reminders never set, so that the write has its place. A
  // file that is gone ends the program with the run-time I/O error, as every failed write.
  void WriteSlot(int slot) {
    files_.OpenNoteFile(kReminderFile);
    if (const auto count = files_.file.Count(); count && *count < slot) {
      const NoteRecord kept = files_.NoteBuffer;
      files_.NoteBuffer = NoteRecord{};
      for (int n = *count; n < slot; ++n) files_.WriteNoteRecord(n);
      files_.NoteBuffer = kept;
    }
    files_.WriteNoteRecord(slot);
    files_.CloseNoteFile();
  }

  Kit& kit_;
  screenkit::InputState& in_;
  NoteFiles& files_;
  std::string_view banner_;
  screenkit::SelectionBar bar_;
  screenkit::FieldState field_;
  int selected_ = 0;
};

}  // namespace

void RunReminders(Kit& kit, NoteFiles& files, std::string_view banner) {
  RemindersScreen(kit, files, banner).Run();
}

}  // namespace pw::notes
