// The platform's configuration: the variables of the environment the suite answers to, read
// once when a program starts, parsed and checked there, and carried by the platform to whatever
// needs them. Nothing outside the platform reads the environment. A program the suite starts
// gets the environment its starter found, with what the starter hands down set over it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/presentation.h"

namespace pw::platform {

// Variables as NAME and VALUE, in their order.
using Environment = std::vector<std::pair<std::string, std::string>>;

struct Configuration {
  // Every variable as the program found it; the programs it starts get these.
  Environment variables;

  // Driving a program without a window.
  std::string video;                    // PLANWICK_VIDEO: "headless", "sdl" or empty
  std::string script;                   // PLANWICK_SCRIPT: the script file
  std::optional<int> script_fd;         // PLANWICK_SCRIPT_FD: a script inherited from the starter
  std::string clock_text;               // PLANWICK_CLOCK as given
  std::optional<DateTime> clock;        // ... read; nullopt when absent or no moment
  std::string text_log;                 // PLANWICK_TEXTLOG: the text log's file, empty for none
  std::string day_offset_text;          // PLANWICK_DAY_OFFSET as given
  std::optional<int64_t> day_offset;    // ... read (0 when absent); nullopt for no whole number
  std::string scale_text;               // PLANWICK_SCALE as given
  std::optional<sdl::ScaleMode> scale;  // ... read (sharp when absent); nullopt when unknown
  std::string present_text;             // PLANWICK_PRESENT as given
  std::optional<sdl::PresentMode>
      present;                           // ... read (framebuffer when absent); nullopt when unknown
  bool sdl_video_driver_chosen = false;  // SDL_VIDEODRIVER is set: SDL's driver is the user's

  // The devices.
  std::string printer;                     // PLANWICK_PRINTER: empty (CUPS), "offline" or a file
  std::array<std::string, 4> com;          // PLANWICK_COM1 ... 4, by default /dev/ttyS0 ... 3
  std::string data_folder;                 // the default data folder; empty when there is no home
  std::string drive_a;                     // PLANWICK_DRIVE_A: empty for the removable medium
  std::vector<std::string> media_roots;    // PLANWICK_MEDIA_ROOTS: where media are mounted
  std::optional<std::string> folder_lock;  // PLANWICK_FOLDER_LOCK, from the starter
  std::string syslog;  // PLANWICK_SYSLOG: the event log's file, empty for syslog
  // PLANWICK_WINDOW_SOCKET, from the starter: the socket the suite's window takes calls on.
  std::optional<std::string> window_socket;

  // The user's.
  std::string home;             // HOME
  std::string user;             // USER, else LOGNAME: the login name
  std::string shell;            // SHELL, by default /bin/sh
  std::string path;             // PATH
  std::string xdg_runtime_dir;  // XDG_RUNTIME_DIR
  std::string xdg_state_home;   // XDG_STATE_HOME

  // The configuration of these variables.
  static Configuration FromVariables(Environment variables);
  // The configuration of the environment as it is now.
  static Configuration Read();

  // The value a variable had, or nullopt when it was not set.
  std::optional<std::string> Variable(std::string_view name) const;
  // Sets a variable for the programs this one starts.
  void HandOn(const std::string& name, const std::string& value);
  // The environment of a started program: the variables, then `extra` set over them. The
  // folder lock and the window's socket this program was lent are not handed on (the launcher
  // lends its own).
  std::vector<std::string> ChildEnvironment(const Environment& extra) const;
};

// The whole days of PLANWICK_DAY_OFFSET: 0 when empty, nullopt for anything but a whole number
// from -1000000 to 1000000 (some 2700 years either way).
std::optional<int64_t> ParseDayOffset(std::string_view text);

}  // namespace pw::platform
