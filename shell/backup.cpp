/*
 * Handles two commands that take over the main screen and redraw it when they are done.
 * BackupDataFiles asks for a key and hands copy commands to RunCommand, without closing graphics
 * itself. DosPrompt closes graphics, runs the user's shell to its end and then restores folder,
 * settings, graphics and main screen, in that order.
 */
#include "shell/backup.h"

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_descriptor.h"
#include "platform/folders.h"
#include "platform/launcher.h"
#include "screenkit/console.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/screen.h"
#include "shell/command_interpreter.h"
#include "shell/main_screen.h"

namespace pw::shell {

using screenkit::ConsoleGotoXY;
using screenkit::ConsoleWrite;
using screenkit::ConsoleWriteLn;
using screenkit::FillBox;

void BackupDataFiles(screenkit::Kit& kit) {
  FillBox(kit, 0, 0, 640, 332, 0, 0, 1);
  FillBox(kit, 0, 0, 640, 32, 0, 0, 1);
  kit.graph.SetColor(7);
  kit.graph.Line(0, 30, 640, 30);
  kit.graph.OutTextXY(230, 2, "BACKUP DATA FILES");
  ConsoleGotoXY(kit, 1, 4);
  ConsoleWriteLn(kit, "INSERT FLOPPY IN DRIVE A: - DO YOU WANT TO BACKUP DATA FILES [Y/N] ?");
  screenkit::WaitKey(kit);
  if (kit.input.Key == 'y' || kit.input.Key == 'Y') {
    FillBox(kit, 0, 0, 640, 350, 0, 0, 1);
    ConsoleGotoXY(kit, 1, 6);
    ConsoleWriteLn(kit, "COPYING DATA FILES TO DRIVE A:");
    ConsoleWriteLn(kit);
    // Each pattern is a separate command and a failed one does not stop the next: without a drive
    // A: directory the not-ready message appears four times.
    for (const char* command :
         {"copy *.DAT a:\\", "copy *.INF a:\\", "copy *.LST a:\\", "copy *.CFG a:\\"})
      RunCommand(kit, command);
  }
  ConsoleWriteLn(kit);
  ConsoleWrite(kit, "PRESS ANY KEY TO CONTINUE." + std::string(52, ' '));
  screenkit::WaitKey(kit);
  DrawMainScreen(kit);
}

namespace {

// The user's shell in the terminal planwick was started from; without a terminal, in a
// terminal window when the desktop has one.
void RunShell(screenkit::Kit& kit) {
  const platform::Configuration& config = kit.platform.Config();
  const std::string& shell = config.shell;
  if (kit.platform.text_log.Enabled()) kit.platform.text_log.Line("run " + shell + " ");
  if (!platform::StandardInputIsTerminal()) {
    // If no terminal window program is found, the shell is still run directly below.
    if (const auto terminal = platform::FindProgram("x-terminal-emulator", config)) {
      platform::RunAndWait(*terminal, {"-e", shell}, {}, config);
      return;
    }
  }
  platform::RunAndWait(shell, {}, {}, config);
}

}  // namespace

void DosPrompt(screenkit::Kit& kit) {
  // Noted while graphics are still open, so a failure here ends the call before the display
  // changes.
  const std::optional<std::string> here = platform::CurrentFolder();
  if (!here) platform::ThrowRuntimeError(errno);
  screenkit::CloseScreen(kit);
  kit.platform.terminal.Write("\x1b[2J\x1b[H");
  kit.platform.terminal.Write("Type EXIT to return to Planwick.");
  RunShell(kit);
  kit.platform.terminal.Write("\r\n");
  // Must come before LoadSettings, which looks for the settings file in the current folder.
  if (!platform::EnterFolder(*here)) platform::ThrowRuntimeError(errno);
  screenkit::LoadSettings(kit);
  screenkit::OpenScreen(kit);
  DrawMainScreen(kit);
}

}  // namespace pw::shell
