// planwick's main loop and every screen it reaches (calendar, day notes, notes, reminders,
// phonebook, calculator, help, backup, the programs it starts), driven by any keys and clicks
// over the data files of a fresh folder.
#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/planwick_run.h"

PW_FUZZ_TARGET(main_loop) {
  pw::fuzz::ResetDataFiles();
  pw::fuzz::RunPlanwick(pw::fuzz::KeyScript(data, size, 64));
  return 0;
}
