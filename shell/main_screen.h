// The main screen of planwick with its two menu bars.
#pragma once

#include "screenkit/kit.h"

namespace pw::shell {

inline constexpr char kBannerLine[] =
    "  BUSINESS PLANWICK 6.0  -  calendar, notes, phonebook and more";

void DrawMainScreen(screenkit::Kit& kit);
void DrawMenuBar1(screenkit::Kit& kit);
void DrawMenuBar2(screenkit::Kit& kit);

}  // namespace pw::shell
