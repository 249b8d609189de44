// The start of planwick, from the data file set-up to the main loop.
#pragma once

#include "shell/planwick.h"

namespace pw::shell {

// The start-up steps and the main loop; returns when the user leaves.
void RunPlanwick(Planwick& pw);

// The screens planwick's main loop reaches.
class PlanwickModules : public Modules {
 public:
  explicit PlanwickModules(Planwick& pw) : pw_(pw) {}
  void Run(const std::string& name, const std::string& tail) override;
  void Backup() override;
  void DosPrompt() override;
  void Calculator() override;
  void Help(int page) override;
  void Calendar() override;
  void Notes() override;
  void Reminders() override;
  void Phonebook() override;

 private:
  Planwick& pw_;
};

}  // namespace pw::shell
