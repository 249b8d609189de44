/*
 * Brings planwick up step by step and connects the main loop's choices to the screens behind them.
 * RunPlanwick prepares files, graphics, settings, password, mouse and pop-ups in that order, then
 * hands over to the main loop. PlanwickModules forwards each choice with the state it needs from
 * Planwick, so that state outlives the single screen.
 */
#include "shell/startup.h"

#include "notes/calendar.h"
#include "notes/notes_screen.h"
#include "notes/reminders.h"
#include "phonebook/phonebook.h"
#include "screenkit/events.h"
#include "screenkit/help.h"
#include "screenkit/launch.h"
#include "screenkit/screen.h"
#include "shell/backup.h"
#include "shell/main_loop.h"
#include "shell/main_screen.h"
#include "shell/password.h"
#include "shell/popups.h"
#include "shell/run_program.h"
#include "shell/temp_file.h"

namespace pw::shell {

void PlanwickModules::Run(const std::string& name, const std::string& tail) {
  RunProgram(pw_.kit, name, tail);
}

void PlanwickModules::Backup() {
  BackupDataFiles(pw_.kit);
}

// The shell:: prefix is needed: inside the class the plain name finds this method, not the
// function that takes a kit.
void PlanwickModules::DosPrompt() {
  shell::DosPrompt(pw_.kit);
}

void PlanwickModules::Help(int page) {
  screenkit::ShowHelp(pw_.kit, page);
}

void PlanwickModules::Notes() {
  notes::RunNotes(pw_.kit, pw_.notes.files, kBannerLine);
}

void PlanwickModules::Reminders() {
  notes::RunReminders(pw_.kit, pw_.notes.files, kBannerLine);
}

void PlanwickModules::Calculator() {
  calculator::RunCalculator(pw_.kit, pw_.calculator, kBannerLine);
}

void PlanwickModules::Calendar() {
  notes::RunCalendar(pw_.kit, pw_.notes, pw_.date_key, kBannerLine);
}

namespace {

// What the phonebook starts: the main loop's own modules, and outside programs with the
// settings read again afterwards (the phonebook draws itself again).
class PhonebookLinks : public phonebook::PhonebookModules {
 public:
  explicit PhonebookLinks(Planwick& pw) : pw_(pw) {}
  // Goes through pw_.modules, so whichever Modules object is installed also serves the phonebook.
  void Calendar() override { pw_.modules->Calendar(); }
  void Reminders() override { pw_.modules->Reminders(); }
  void Calculator() override { pw_.modules->Calculator(); }
  void Run(const std::string& name, const std::string& tail) override {
    screenkit::StartChild(pw_.kit, name, tail, true);
    screenkit::LoadSettings(pw_.kit);
  }

 private:
  Planwick& pw_;
};

}  // namespace

// The links last just for this visit, while the call lives in Planwick and is still there when the
// phonebook is opened again.
void PlanwickModules::Phonebook() {
  PhonebookLinks links(pw_);
  phonebook::RunPhonebook(pw_.kit, pw_.phonebook, pw_.call, links);
}

void RunPlanwick(Planwick& pw) {
  screenkit::Kit& kit = pw.kit;
  // Every missing data file and a default settings file are made before anything is read.
  screenkit::StartChild(kit, "Pwfile.exe", "", false);
  screenkit::OpenScreen(kit);
  screenkit::LoadHelp(kit);
  screenkit::LoadSettings(kit);
  kit.graph.SetPalette(2, kit.colours.Palette2Colour);
  kit.graph.SetFillStyle(screenkit::kSolidFill, kit.colours.BackColour);
  WriteTempFile();
  // The main screen is drawn first as the backdrop of the password box. A wrong password throws
  // Halt, so no pop-up or note is shown; an empty stored password skips the question.
  if (!kit.settings.Password.empty()) {
    DrawMainScreen(kit);
    CheckPassword(kit);
  }
  screenkit::MouseReset(kit);
  // Placed after the reset so that the setting has the last word on MousePresent.
  if (kit.settings.MouseOff == 1) kit.MousePresent = false;
  // Loaded before the pop-ups, since the appointment pop-up may already open the calendar.
  notes::LoadDayKeys(pw.notes);
  StartupPopups(pw);
  DrawMainScreen(kit);
  RunMainLoop(pw);
}

}  // namespace pw::shell
