// A small graphical program for the tests of program starts: it writes every key it reads
// as text until Esc, so a test can see which lines of a shared script it took.
#include <string>

#include "screenkit/events.h"
#include "screenkit/screen.h"

int main() {
  return pw::screenkit::RunGraphicalProgram({}, [](pw::screenkit::Kit& kit) {
    pw::screenkit::OpenScreen(kit);
    for (;;) {
      pw::screenkit::WaitKey(kit);
      if (kit.input.Key == 27) return;
      kit.graph.OutTextXY(0, 0, std::string("child got ") + static_cast<char>(kit.input.Key));
    }
  });
}
