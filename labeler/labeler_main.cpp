// labeler: composes, stores and prints address labels.
#include "labeler/labeler.h"
#include "platform/configuration.h"
#include "platform/folder_lock.h"
#include "screenkit/screen.h"

int main() {
  const auto config = pw::platform::Configuration::Read();
  if (!pw::platform::HoldDataFolder(config)) return 1;
  return pw::screenkit::RunGraphicalProgram(config, pw::labeler::LabelerKit(),
                                            pw::labeler::RunLabeler);
}
