#include "screenkit/help.h"

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_descriptor.h"
#include "screenkit/console.h"
#include "screenkit/events.h"
#include "screenkit/primitives.h"

namespace pw::screenkit {
namespace {

constexpr char kMarker = '$';
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr size_t kBlockSize = 128;
constexpr int kLeft = 50;
constexpr int kTop = 50;
constexpr int kLineStep = 9;
constexpr int kCharStep = 8;

// An open regular file, or none; a directory of that name counts as no file, as under DOS, and
// so do a FIFO and a device, which might never end.
platform::FileDescriptor OpenHelpFile() {
  return platform::OpenRegularFile(platform::FindFile("HELP.DAT"), platform::Access::kRead);
}

// Reads in 128-byte blocks until the buffer is full or the file ends.
std::string ReadHelpFile(const platform::FileDescriptor& fd) {
  std::string text;
  uint8_t block[kBlockSize];
  while (text.size() < kHelpBufferSize) {
    const std::optional<size_t> n = platform::ReadSome(fd, block);
    if (!n) {
      const int err = errno;
      throw platform::RuntimeError{err == EISDIR ? platform::kDiskReadError
                                                 : platform::DosErrorFromErrno(err)};
    }
    if (*n == 0) break;
    text.append(reinterpret_cast<const char*>(block), std::min(*n, kHelpBufferSize - text.size()));
  }
  return text;
}

void ReportMissing(Kit& kit) {
  ConsoleGotoXY(kit, 16, 12);
  ConsoleWrite(kit, "HELP.DAT FILE NOT FOUND IN CURRENT DIRECTORY");
  ConsoleGotoXY(kit, 16, 14);
  ConsoleWrite(kit, "     HELP SCREENS WILL NOT BE AVAILABLE");
  ConsoleGotoXY(kit, 16, 16);
  ConsoleWrite(kit, "       PRESS ANY KEY TO CONTINUE");
  WaitEvent(kit);
}

}  // namespace

void LoadHelp(Kit& kit) {
  const platform::FileDescriptor fd = OpenHelpFile();
  if (!fd.IsOpen()) {
    kit.help_text.assign(kHelpBufferSize, kMarker);
    ReportMissing(kit);
    return;
  }
  kit.help_text = ReadHelpFile(fd);
}

void ShowHelp(Kit& kit, int page) {
  const std::string& text = kit.help_text;
  // The page starts four bytes after its marker; without that marker it is an empty panel.
  size_t p = text.size();
  int markers = 0;
  for (size_t i = 0; i < text.size() && page > 0; ++i) {
    if (text[i] == kMarker && ++markers == page) {
      p = i + 4;
      break;
    }
  }
  DrawPanel(kit, 40, 40, 560, 250);
  kit.graph.SetColor(0);
  int x = kLeft, y = kTop;
  // The text ends at the next marker, or where the loaded text ends.
  while (p < text.size() && text[p] != kMarker) {
    if (text[p] == kCR) {
      y += kLineStep;
      x = kLeft;
      if (++p == text.size()) break;
    }
    if (text[p] != kLF) kit.graph.OutTextXY(x, y, std::string_view(&text[p], 1));
    ++p;
    x += kCharStep;
  }
}

}  // namespace pw::screenkit
