#include "platform/posix/text_log.h"

namespace pw::platform {

FileTextLog::FileTextLog(const std::string& path) {
  if (!path.empty()) file_ = std::fopen(path.c_str(), "ae");
}

FileTextLog::~FileTextLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileTextLog::Line(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace pw::platform
