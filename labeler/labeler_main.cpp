// labeler: composes, stores and prints address labels.
#include "labeler/labeler.h"
#include "screenkit/screen.h"

int main() {
  return pw::screenkit::RunGraphicalProgram(pw::labeler::LabelerKit(), pw::labeler::RunLabeler);
}
