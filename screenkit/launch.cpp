#include "screenkit/launch.h"

#include <algorithm>
#include <cstdio>

#include "platform/launcher.h"
#include "screenkit/screen.h"

namespace pw::screenkit {

bool StartChild(Kit& kit, const std::string& name, const std::string& tail, bool graphics) {
  if (kit.platform.text_log.Enabled()) kit.platform.text_log.Line("run " + name + " " + tail);
  if (graphics) CloseScreen(kit);
  // The child sees the date the program shows as today; a headless child also goes on at
  // the parent's moment, so it takes the shown date and time as its clock.
  const platform::Configuration& config = kit.platform.Config();
  platform::Environment env;
  if (config.video == "headless") {
    const platform::DateTime t = kit.platform.clock.Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    env = {{"PLANWICK_CLOCK", text}, {"PLANWICK_DAY_OFFSET", "0"}};
  } else {
    env = {{"PLANWICK_DAY_OFFSET", std::to_string(kit.platform.clock.DayOffset())}};
  }
  const bool started = platform::StartProgram(name, tail, env, config).has_value();
  if (graphics) OpenScreen(kit);
  return started;
}

namespace {

// Pascal's Insert: positions count from 1, and one past the end or beyond appends.
void InsertAt(std::string& s, const std::string& what, size_t position) {
  const size_t index = position < 1 ? 0 : std::min(position - 1, s.size());
  s.insert(index, what);
}

}  // namespace

std::string AgendaDateTail(int year, int month) {
  const std::string m = std::to_string(month);
  const std::string y = std::to_string(year);
  std::string tail = " ";
  InsertAt(tail, m, m.size());
  InsertAt(tail, " ", m.size());
  InsertAt(tail, y, m.size());
  return tail;
}

}  // namespace pw::screenkit
