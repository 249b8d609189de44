// Text written at text rows and columns: on the graphics screen while graphics are open (the
// BIOS writes 8 x 14 cells, 80 columns by 25 rows), on the terminal otherwise.
#pragma once

#include <string_view>

#include "screenkit/kit.h"

namespace pw::screenkit {

void ConsoleGotoXY(Kit& kit, int col, int row);  // both from 1
void ConsoleWrite(Kit& kit, std::string_view text);
void ConsoleWriteLn(Kit& kit, std::string_view text = {});

}  // namespace pw::screenkit
