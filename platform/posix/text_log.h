// The text log of PLANWICK_TEXTLOG: lines appended to a file, flushed one by one so that a
// program and the programs it starts write in the order things happened.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace pw::platform {

class FileTextLog : public TextLog {
 public:
  explicit FileTextLog(const std::string& path);  // empty path: no log
  ~FileTextLog() override;
  FileTextLog(const FileTextLog&) = delete;
  FileTextLog& operator=(const FileTextLog&) = delete;

  bool Enabled() const override { return file_ != nullptr; }
  void Line(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace pw::platform
