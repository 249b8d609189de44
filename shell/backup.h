// The backup of the data files to drive A:, and the DOS prompt.
#pragma once

#include "screenkit/kit.h"

namespace pw::shell {

void BackupDataFiles(screenkit::Kit& kit);
void DosPrompt(screenkit::Kit& kit);

}  // namespace pw::shell
