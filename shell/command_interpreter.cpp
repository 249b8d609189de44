/*
 * Carries out a DOS-style copy in this process and gives other command lines to the system shell.
 * RunCommand splits the line into words; Copy then finds the drive A: directory, gathers and sorts
 * the matching files of the current folder and passes them one by one to CopyInto. MatchesPattern
 * decides a match by comparing the parts before and after the last dot separately.
 */
#include "shell/command_interpreter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/dos_error.h"
#include "platform/drive_a.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/launcher.h"
#include "platform/no_case.h"
#include "screenkit/console.h"

namespace pw::shell {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Wildcards within one part of an 8.3 name: "*" takes the rest, "?" one character.
bool MatchesPart(const std::string& name, const std::string& pattern) {
  size_t i = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '*') return true;
    if (pattern[p] == '?') {
      if (i < name.size()) ++i;
      continue;
    }
    if (i >= name.size() || std::toupper(static_cast<unsigned char>(name[i])) !=
                                std::toupper(static_cast<unsigned char>(pattern[p])))
      return false;
    ++i;
  }
  // Without a * the whole name must be used up: ABC does not match AB.
  return i == name.size();
}

void SplitName(const std::string& name, std::string& base, std::string& ext) {
  // Splits at the last dot: A.B.C gives A.B and C. Without a dot the extension is empty, so the
  // pattern * matches README but not README.TXT.
  const size_t dot = name.rfind('.');
  base = dot == std::string::npos ? name : name.substr(0, dot);
  ext = dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Copies one file into the directory under a fresh name beside its final one, then renames it
// there, so an interrupted copy never leaves half a file on the disk and nothing standing at
// the new name is followed. Only a regular file is copied.
bool CopyInto(const fs::path& source, const fs::path& dir) {
  const platform::FileDescriptor in =
      platform::OpenDataFile(source.string(), platform::Access::kRead);
  if (!in.IsOpen()) return false;
  try {
    platform::NewFile copy((dir / source.filename()).string(), platform::NewFile::AtLink::kReplace);
    std::vector<uint8_t> block(64 * 1024);
    for (;;) {
      const std::optional<size_t> n = platform::ReadSome(in, block);
      // Thrown inside the try so that a read error skips Replace and, like a failed write, makes
      // the function return false.
      if (!n) platform::ThrowRuntimeError(errno);
      if (*n == 0) break;
      copy.Write(std::span<const uint8_t>(block.data(), *n));
    }
    copy.Replace();
  } catch (const platform::RuntimeError&) {
    return false;
  }
  return true;
}

void Copy(screenkit::Kit& kit, const std::string& pattern, const std::string& destination) {
  using screenkit::ConsoleWriteLn;
  const std::string drive = Upper(destination);
  // Empty both for a destination other than A: and for a drive A: that has no directory, so both
  // get the not-ready message.
  const std::optional<std::string> dir =
      drive.rfind("A:", 0) == 0 ? platform::DriveADirectory(kit.platform.Config()) : std::nullopt;
  if (!dir) {
    ConsoleWriteLn(kit, "Not ready reading drive " + drive.substr(0, 1));
    ConsoleWriteLn(kit, "        0 file(s) copied");
    return;
  }
  std::vector<fs::path> files;
  std::error_code ec;
  // The list is complete before copying starts. A folder that cannot be opened gives an empty list
  // and so ends in the "File not found" message.
  for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) {
    if (e.is_regular_file(ec) && MatchesPattern(e.path().filename().string(), pattern))
      files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    ConsoleWriteLn(kit, "File not found - " + pattern);
    ConsoleWriteLn(kit, "        0 file(s) copied");
    return;
  }
  int copied = 0;
  for (const fs::path& f : files) {
    ConsoleWriteLn(kit, Upper(f.filename().string()));
    if (CopyInto(f, *dir)) {
      ++copied;
    } else {
      ConsoleWriteLn(kit, "Write failure writing drive A");
      // The first failure ends this command; files copied before it stay and are counted.
      break;
    }
  }
  ConsoleWriteLn(kit, "        " + std::to_string(copied) + " file(s) copied");
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  std::string name_base, name_ext, pattern_base, pattern_ext;
  SplitName(name, name_base, name_ext);
  SplitName(pattern, pattern_base, pattern_ext);
  return MatchesPart(name_base, pattern_base) && MatchesPart(name_ext, pattern_ext);
}

void RunCommand(screenkit::Kit& kit, const std::string& command_line) {
  if (kit.platform.text_log.Enabled()) kit.platform.text_log.Line("run COMMAND /C " + command_line);
  const std::vector<std::string> words = platform::SplitTail(command_line);
  // A copy with more or fewer than three words is not handled here and goes to /bin/sh.
  if (words.size() == 3 && platform::EqualNoCase(words[0], "copy")) {
    Copy(kit, words[1], words[2]);
    return;
  }
  platform::RunAndWait("/bin/sh", {"-c", command_line}, {}, kit.platform.Config());
}

}  // namespace pw::shell
