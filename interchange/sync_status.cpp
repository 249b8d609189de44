/*
 * Keeps the state of the last sync in a text file of tab-separated lines and reads it back
 * strictly. WriteStatus puts every text through Field and every hash through Hex; ReadStatus
 * undoes this with Split, Unfield and ParseHash, so each pair has to change together. The two
 * folder names go into the file's name through StatusPath and into its head, where ReadStatus
 * compares them with the ones it was given. Any departure from the expected form makes the whole
 * file kDamaged rather than partly used.
 */
#include "interchange/sync_status.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/configuration.h"
#include "platform/dos_error.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/folders.h"

namespace pw::interchange {
namespace {

constexpr std::string_view kMagic = "planwick-sync-status 1";
constexpr size_t kMaxStatusBytes = size_t{256} << 20;

// A field on a line of tab-separated fields: tabs, line ends, "%" and control bytes as %XX.
std::string Field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the test below 0x20; as
    // unsigned it is copied as it stands.
    const auto b = static_cast<uint8_t>(c);
    // A raw tab or line feed would split the line in the wrong place, and a bare "%" would read
    // back as an escape. A tab is written as %09, "%" itself as %25.
    if (b < 0x20 || b == '%' || b == 0x7f) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Takes capitals only, which is what Field and Hex write; -1 for every other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reverse of Field. On false, `out` may hold the part decoded so far.
bool Unfield(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters: "%4" at the end fails here, while "%41" just fits.
    if (i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Gives one part more than there are separators and keeps empty parts, so "a,,b" split at "," has
// three and an empty line has one. The parts point into `line`, whose bytes must outlive them.
std::vector<std::string_view> Split(std::string_view line, char at) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (true) {
    const size_t end = line.find(at, pos);
    parts.push_back(line.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return parts;
}

// Exactly 16 digits, the fixed width of Hex, so a shortened hash is refused and the value cannot
// overflow 64 bits.
bool ParseHash(std::string_view text, uint64_t& out) {
  if (text.size() != 16) return false;
  out = 0;
  for (const char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    out = out * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

std::string Hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

void MakeFolders(const std::string& path) {
  // Makes each parent before its child: "/a/b" gives "/a", then "/a/b". The search starts at 1 to
  // pass over the root's slash, and at npos the substring is the whole path, the last folder to
  // make.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!platform::MakeFolder(part, 0700)) platform::ThrowRuntimeError(errno);
    if (slash == std::string::npos) break;
  }
}

}  // namespace

// The values are stored and also name the status files, so a change to this function makes every
// stored hash differ and the old files go unfound.
uint64_t HashOf(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

std::string StatusFolder(const platform::Configuration& config) {
  // A relative XDG_STATE_HOME is ignored, as the XDG rules ask; otherwise the place would depend
  // on the current folder.
  if (!config.xdg_state_home.empty() && config.xdg_state_home[0] == '/')
    return config.xdg_state_home + "/planwick/sync";
  return (config.home.empty() ? "." : config.home) + "/.local/state/planwick/sync";
}

std::string StatusPath(const std::string& folder, const std::string& data,
                       const std::string& vdir) {
  std::string key = data;
  // The zero byte marks where one path ends, so that "/a" with "b/c" and "/ab" with "/c" cannot
  // run together into the same key.
  key += '\0';
  key += vdir;
  // The last part of each folder's name, for a person looking in the folder.
  auto tail = [](const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    }
    return name.substr(0, 32);
  };
  return folder + "/" + tail(data) + "-" + tail(vdir) + "-" + Hex(HashOf(key)) + ".status";
}

StatusRead ReadStatus(const std::string& path, const std::string& data, const std::string& vdir,
                      SyncStatus& status) {
  status.entries.clear();
  std::string text;
  {
    const platform::FileDescriptor fd = platform::OpenRegularFile(path, platform::Access::kRead);
    // A file that does not exist is the normal case of a first run and is told apart from one that
    // cannot be opened.
    if (!fd.IsOpen()) return errno == ENOENT ? StatusRead::kMissing : StatusRead::kDamaged;
    if (!platform::ReadBounded(fd.get(), text, kMaxStatusBytes)) return StatusRead::kDamaged;
  }
  if (text.size() >= kMaxStatusBytes) return StatusRead::kDamaged;
  const std::vector<std::string_view> lines = Split(text, '\n');
  // The magic line, the two folders, the entries, "end COUNT" and the final line end.
  if (lines.size() < 5 || lines[0] != kMagic || !lines.back().empty()) return StatusRead::kDamaged;
  std::string field;
  if (lines[1].substr(0, 5) != "data\t" || !Unfield(lines[1].substr(5), field) || field != data) {
    return StatusRead::kDamaged;
  }
  if (lines[2].substr(0, 5) != "vdir\t" || !Unfield(lines[2].substr(5), field) || field != vdir) {
    return StatusRead::kDamaged;
  }
  // Five lines are not entries: the magic, the two folders, the "end" line and the empty part
  // after the last line feed. A file with two entries splits into 7 lines, and its last line must
  // say "end 2"; a file cut short fails on one of these checks.
  const size_t count = lines.size() - 5;
  if (lines[lines.size() - 2] != "end " + std::to_string(count)) return StatusRead::kDamaged;
  for (size_t i = 3; i < 3 + count; ++i) {
    const std::vector<std::string_view> parts = Split(lines[i], '\t');
    if (parts.size() != 7) return StatusRead::kDamaged;
    StatusEntry e;
    if (!Unfield(parts[0], e.place) || !Unfield(parts[1], e.file) || !Unfield(parts[2], e.uid) ||
        !ParseHash(parts[3], e.suite) || !ParseHash(parts[4], e.vdir) ||
        !Unfield(parts[5], e.block) || !Unfield(parts[6], e.stamp) || e.place.empty() ||
        e.file.empty()) {
      status.entries.clear();
      return StatusRead::kDamaged;
    }
    status.entries.push_back(std::move(e));
  }
  return StatusRead::kRead;
}

void WriteStatus(const std::string& path, const std::string& data, const std::string& vdir,
                 const SyncStatus& status) {
  // The path must contain a slash, as those from StatusPath do; without one the file's own name
  // would be made a folder.
  MakeFolders(path.substr(0, path.find_last_of('/')));
  std::string text(kMagic);
  text += "\ndata\t" + Field(data) + "\nvdir\t" + Field(vdir) + "\n";
  for (const StatusEntry& e : status.entries) {
    text += Field(e.place) + '\t' + Field(e.file) + '\t' + Field(e.uid) + '\t' + Hex(e.suite) +
            '\t' + Hex(e.vdir) + '\t' + Field(e.block) + '\t' + Field(e.stamp) + '\n';
  }
  text += "end " + std::to_string(status.entries.size()) + "\n";
  platform::NewFile file(path);
  file.Write(text);
  file.Replace();
}

}  // namespace pw::interchange
