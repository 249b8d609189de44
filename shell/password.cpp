#include "shell/password.h"

#include "platform/password_hash.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"
#include "screenkit/screen.h"

namespace pw::shell {

std::string ReadPassword(screenkit::Kit& kit) {
  using screenkit::FillBox;
  FillBox(kit, 155, 148, 505, 175, 0, 0, 1);
  FillBox(kit, 150, 145, 500, 170, 15, 7, 1);
  kit.graph.SetColor(0);
  kit.graph.Rectangle(151, 146, 499, 169);
  kit.graph.Rectangle(150, 145, 500, 170);
  kit.graph.OutTextXY(166, 155, " PASSWORD :");
  screenkit::LoadSettings(kit);
  kit.input.Key = 0;
  std::string typed;
  int x = 260;
  for (;;) {
    screenkit::WaitEvent(kit);
    // The Enter that ends the password is not part of it; the stored form is made from the
    // characters before it.
    if (kit.input.Key == screenkit::kKeyEnter) break;
    kit.graph.OutTextXY(x, 155, "*");
    if (typed.size() < 255) typed.push_back(static_cast<char>(kit.input.Key));
    x += 10;
  }
  return typed;
}

void CheckPassword(screenkit::Kit& kit) {
  const std::string typed = ReadPassword(kit);
  if (!platform::PasswordMatches(kit.settings.Password, typed)) throw platform::Halt{0};
}

}  // namespace pw::shell
