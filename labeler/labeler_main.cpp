// labeler: composes, stores and prints address labels.
#include "labeler/labeler.h"
#include "platform/folder_lock.h"
#include "screenkit/screen.h"

int main() {
  if (!pw::platform::HoldDataFolder()) return 1;
  return pw::screenkit::RunGraphicalProgram(pw::labeler::LabelerKit(), pw::labeler::RunLabeler);
}
