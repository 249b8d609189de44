/*
 * Runs the labeler's main screen from start to end. RunLabeler prepares the kit, opens the screen
 * and loops: each event goes through kLabelerRules, and a matching rule calls Act, which makes a
 * label, shows help or opens the menu. These work on one Labeler, so a design loaded or edited in
 * one action is the one the next action finds.
 */
#include <cstdint>
#include <span>

#include "labeler/labeler.h"
#include "labeler/labeler_rules.h"
#include "screenkit/clock.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/help.h"
#include "screenkit/primitives.h"
#include "screenkit/screen.h"

namespace pw::labeler {

using screenkit::FillBox;
using screenkit::InputState;
using screenkit::Kit;

namespace {

// The colours the labeler paints with until a settings file says otherwise.
constexpr screenkit::ColourScheme kPresetColours = {
    .BackPattern = 11,
    .BackColour = 1,
    .BackPenColour = 0,
    .FieldColour = 7,
    .FieldTextColour = 0,
    .BarColour = 7,
    .MenuBarColour = 8,
    .Palette2Colour = 0,
};

constexpr int kHelpPage = 14;
constexpr int kHelpDelayMs = 100;

using Action = LabelerAction;

void Act(Labeler& lb, Action action) {
  Kit& kit = lb.kit;
  switch (action) {
    // Nothing is done here: RunLabeler learns of the end from the kLeaveScreen that Run returns.
    case Action::kEnd:
      break;
    case Action::kMakeLabel:
      MakeLabel(lb);
      DrawLabelerScreen(lb);
      break;
    case Action::kHelp:
      screenkit::ShowHelp(kit, kHelpPage);
      kit.platform.clock.Delay(kHelpDelayMs);
      screenkit::WaitEvent(kit);
      DrawLabelerScreen(lb);
      break;
    // No redraw follows, as SelectMenu draws the labeler screen itself on each way out.
    case Action::kSelectMenu:
      SelectMenu(lb);
      break;
  }
}

}  // namespace

// With "0" lines on the label no label line counts as used, and with "0" to print no copy is made,
// so a new design prints nothing until its numbers are changed.
LabelDesign NewDesign() {
  return {"0", "0", "0", "", "", "", "", ""};
}

screenkit::KitVariant LabelerKit() {
  screenkit::KitVariant v;
  v.settings_name = "PWPLUS.CFG";
  v.presets_without_settings = true;
  v.clock_hides_pointer = false;
  v.panel_face_extra = 0;
  v.printer_box_x = 80;
  return v;
}

void DrawLabelerScreen(Labeler& lb) {
  Kit& kit = lb.kit;
  screenkit::Graph& g = kit.graph;
  screenkit::DrawScreenFrame(kit, {.clear = true});
  g.SetColor(0);
  g.OutTextXY(610, 4, "ESC");
  g.OutTextXY(5, 4, "Help");
  g.SetColor(4);
  g.OutTextXY(5, 4, "H");
  g.SetColor(0);
  g.OutTextXY(50, 340, kBannerLine);
  g.OutTextXY(250, 4, "  [LABELER]");
  screenkit::DrawMenuBar(kit, kLabelerMenu);
  screenkit::ShowClock(kit, 525, 3, false);
}

void RunLabeler(Kit& kit) {
  Labeler lb(kit);
  // The presets go in before LoadSettings; set after it, they would overwrite the colours it read.
  kit.colours = kPresetColours;
  screenkit::LoadSettings(kit);
  // Help is loaded before graphics, so a missing help file is reported on the text screen.
  screenkit::LoadHelp(kit);
  screenkit::OpenScreen(kit);
  screenkit::MouseReset(kit);
  DrawLabelerScreen(lb);
  for (;;) {
    screenkit::WaitEvent(kit);
    const auto act = [&lb](Action a) { Act(lb, a); };
    if (screenkit::rules::Run(std::span(kLabelerRules), kit.input, kLabelerMatching, act) ==
        screenkit::rules::Then::kLeaveScreen) {
      kit.input.Key = 0;
      screenkit::CloseScreen(kit);
      return;
    }
  }
}

}  // namespace pw::labeler
