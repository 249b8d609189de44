// months: the year view.
#include "screenkit/screen.h"
#include "yearview/year_view.h"

int main() {
  return pw::screenkit::RunGraphicalProgram(
      pw::yearview::YearViewKit(), [](pw::screenkit::Kit& kit) { pw::yearview::RunYearView(kit); });
}
