// The user's registry of resident handlers: one text file, "table", in a folder of the user's
// own, holding the hooked vectors, the memory blocks of the resident programs and their handler
// blocks (see platform/handler_registry.h for the model). Lines:
//   vector V SSSS:OOOO                  a hooked vector (decimal number, hexadecimal pointer)
//   block SSSS PPPP OOOO                a memory block: segment, paragraphs, owner segment
//   process SSSS PID START BOOT EEEE    the process behind program block SSSS, its environment
//   handler SSSS:OOOO HEX               a handler block's 48 bytes
#include "platform/handler_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/posix/process_identity.h"

namespace pw::platform {

namespace {

constexpr int kVectors = 256;
constexpr size_t kHandlerBlockSize = 48;
constexpr size_t kOwnerAt = 24, kPreviousAt = 26, kSignatureAt = 34, kIdentAt = 38;
constexpr size_t kIdentLength = 9;
constexpr std::string_view kSignature = "BCI";

// Where the blocks of a new resident program go: a program block of 4 KiB (its 256-byte
// program segment prefix, then its handler blocks) and its environment block right after it.
constexpr uint32_t kFirstSegment = 0x1000;
constexpr uint32_t kSegmentStep = 0x0200;
constexpr uint16_t kProgramParagraphs = 0x0100;
constexpr uint16_t kEnvironmentParagraphs = 0x0010;
constexpr uint16_t kFirstHandlerOffset = 0x0100;
constexpr uint16_t kHandlerSpacing = 0x0040;
// A table larger than this, or with more blocks than the segments above can hold (a program
// block and an environment block for each program), was not written by us: it is refused and
// read as empty.
constexpr size_t kMaxTableBytes = 256 * 1024;
constexpr size_t kMaxBlocks = 2 * ((0x10000 - kFirstSegment) / kSegmentStep);
// How long a look or a change waits for another program's lock before it acts as if no
// handler were there. A sound holder keeps it for a few milliseconds.
constexpr int kLockWaitMs = 2000;
constexpr int kLockPollMs = 10;
constexpr int kEndWaitMs = 3000;
// DOS's "invalid memory block address", for a release that fails.
constexpr int kInvalidBlock = 9;

using HandlerBlock = std::array<uint8_t, kHandlerBlockSize>;

uint32_t FarPointer(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) << 16 | offset;
}
uint16_t SegmentOf(uint32_t pointer) {
  return static_cast<uint16_t>(pointer >> 16);
}
uint16_t OffsetOf(uint32_t pointer) {
  return static_cast<uint16_t>(pointer & 0xFFFF);
}
uint32_t Linear(uint32_t pointer) {
  return static_cast<uint32_t>(SegmentOf(pointer)) * 16 + OffsetOf(pointer);
}

uint16_t Word(const HandlerBlock& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void PutWord(HandlerBlock& b, size_t at, uint16_t value) {
  b[at] = static_cast<uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}
// A length-prefixed text of at most `capacity` characters.
std::string_view Text(const HandlerBlock& b, size_t at, size_t capacity) {
  const size_t length = std::min<size_t>(b[at], capacity);
  return {reinterpret_cast<const char*>(b.data() + at + 1), length};
}
void PutText(HandlerBlock& b, size_t at, std::string_view text) {
  b[at] = static_cast<uint8_t>(text.size());
  std::memcpy(b.data() + at + 1, text.data(), text.size());
}

HandlerBlock MakeHandlerBlock(uint16_t owner, uint32_t previous, std::string_view ident) {
  HandlerBlock b{};
  PutWord(b, kOwnerAt, owner);
  PutWord(b, kPreviousAt, OffsetOf(previous));
  PutWord(b, kPreviousAt + 2, SegmentOf(previous));
  PutText(b, kSignatureAt, kSignature);
  PutText(b, kIdentAt, ident.substr(0, kIdentLength));
  return b;
}

uint32_t PreviousOf(const HandlerBlock& b) {
  return FarPointer(Word(b, kPreviousAt + 2), Word(b, kPreviousAt));
}

struct Block {
  uint16_t paragraphs = 0;
  uint16_t owner = 0;
  // A program block only: the process behind it, its environment block, its handler blocks.
  std::optional<ProcessIdentity> process;
  uint16_t environment = 0;
  std::map<uint16_t, HandlerBlock> handlers;  // by offset
};

struct Table {
  std::array<uint32_t, kVectors> vectors{};
  std::map<uint16_t, Block> blocks;  // by segment, the order of the chain

  // The far pointer of vector `v`, 0 to kVectors - 1.
  uint32_t& Vector(int v) { return vectors[static_cast<size_t>(v)]; }
  uint32_t Vector(int v) const { return vectors[static_cast<size_t>(v)]; }

  // The block whose memory holds the linear address, if any.
  std::pair<uint16_t, Block*> BlockAt(uint32_t linear) {
    for (auto& [segment, block] : blocks) {
      const uint32_t start = static_cast<uint32_t>(segment) * 16;
      if (linear >= start && linear < start + static_cast<uint32_t>(block.paragraphs) * 16)
        return {segment, &block};
    }
    return {0, nullptr};
  }

  // The handler block a far pointer leads to, when it is one of a running program.
  const HandlerBlock* LiveHandlerAt(uint32_t pointer) {
    const auto [segment, block] = BlockAt(Linear(pointer));
    if (block == nullptr || !block->process || !IsRunning(*block->process)) return nullptr;
    const uint32_t offset = Linear(pointer) - static_cast<uint32_t>(segment) * 16;
    const auto h = block->handlers.find(static_cast<uint16_t>(offset));
    return h == block->handlers.end() ? nullptr : &h->second;
  }

  HandlerFound Detect(int vector, std::string_view ident) {
    if (vector < 0 || vector >= kVectors) return {};
    const HandlerBlock* h = LiveHandlerAt(Vector(vector));
    if (h == nullptr || Text(*h, kSignatureAt, 3) != kSignature ||
        Text(*h, kIdentAt, kIdentLength) != ident.substr(0, kIdentLength))
      return {};
    HandlerFound found{true, Word(*h, kOwnerAt), 0, PreviousOf(*h)};
    const auto owner = blocks.find(found.OwnerPsp);
    if (owner != blocks.end()) found.environment = owner->second.environment;
    return found;
  }

  bool InsideBlock(uint32_t pointer, uint16_t segment) {
    return BlockAt(Linear(pointer)).first == segment && Linear(pointer) != 0;
  }

  // Gives every vector that leads into the program block at `segment` its previous value back,
  // then releases the blocks it owns.
  void Unload(uint16_t segment) {
    const Block program = blocks.at(segment);
    for (uint32_t& vector : vectors) {
      // A program that hooked one vector twice is unwound a step at a time.
      for (int step = 0; step < 8 && InsideBlock(vector, segment); ++step) {
        const uint32_t offset = Linear(vector) - static_cast<uint32_t>(segment) * 16;
        const auto h = program.handlers.find(static_cast<uint16_t>(offset));
        vector = h == program.handlers.end() ? 0 : PreviousOf(h->second);
      }
    }
    std::erase_if(blocks, [&](const auto& b) { return b.second.owner == segment; });
  }

  // Blocks of ended processes are released, and vectors that lead nowhere are cleared: one
  // look at each program's process, one pass over the vectors and one over the blocks.
  void Sweep() {
    std::set<uint16_t> ended;
    for (const auto& [segment, block] : blocks) {
      if (block.process && !IsRunning(*block.process)) ended.insert(segment);
    }
    if (!ended.empty()) {
      for (uint32_t& vector : vectors) {
        // A program that hooked one vector twice is unwound a step at a time.
        for (int step = 0; step < 8 && vector != 0; ++step) {
          const auto [segment, block] = BlockAt(Linear(vector));
          if (block == nullptr || !ended.contains(segment)) break;
          const uint32_t offset = Linear(vector) - static_cast<uint32_t>(segment) * 16;
          const auto h = block->handlers.find(static_cast<uint16_t>(offset));
          vector = h == block->handlers.end() ? 0 : PreviousOf(h->second);
        }
      }
    }
    std::erase_if(blocks, [&](const auto& b) {
      if (ended.contains(b.second.owner)) return true;
      const auto owner = blocks.find(b.second.owner);
      return owner == blocks.end() || !owner->second.process;
    });
    for (uint32_t& vector : vectors) {
      if (vector != 0 && BlockAt(Linear(vector)).second == nullptr) vector = 0;
    }
  }

  std::optional<uint16_t> FreeSegment() {
    for (uint32_t s = kFirstSegment; s + kSegmentStep <= 0x10000; s += kSegmentStep) {
      const auto next = blocks.lower_bound(static_cast<uint16_t>(s));
      if (next == blocks.end() || next->first >= s + kSegmentStep) return static_cast<uint16_t>(s);
    }
    return std::nullopt;
  }
};

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string FormatTable(const Table& t) {
  std::string out;
  for (int v = 0; v < kVectors; ++v) {
    if (t.Vector(v) != 0)
      out += "vector " + std::to_string(v) + " " + Hex4(SegmentOf(t.Vector(v))) + ":" +
             Hex4(OffsetOf(t.Vector(v))) + "\n";
  }
  for (const auto& [segment, b] : t.blocks) {
    out += "block " + Hex4(segment) + " " + Hex4(b.paragraphs) + " " + Hex4(b.owner) + "\n";
    if (b.process) {
      out += "process " + Hex4(segment) + " " + std::to_string(b.process->pid) + " " +
             std::to_string(b.process->start_time) + " " +
             (b.process->boot_id.empty() ? "-" : b.process->boot_id) + " " + Hex4(b.environment) +
             "\n";
    }
    for (const auto& [offset, h] : b.handlers) {
      out += "handler " + Hex4(segment) + ":" + Hex4(offset) + " ";
      for (const uint8_t byte : h) out += Hex4(byte).substr(2);
      out += "\n";
    }
  }
  return out;
}

std::optional<uint32_t> ParseHex(const std::string& text, size_t digits) {
  if (text.size() != digits) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

std::optional<uint32_t> ParsePointer(const std::string& text) {
  if (text.size() != 9 || text[4] != ':') return std::nullopt;
  const auto segment = ParseHex(text.substr(0, 4), 4), offset = ParseHex(text.substr(5), 4);
  if (!segment || !offset) return std::nullopt;
  return FarPointer(static_cast<uint16_t>(*segment), static_cast<uint16_t>(*offset));
}

// Lines that do not read are passed over: what is left is still a table. A table with more
// blocks than could ever be made is refused and read as empty.
Table ParseTable(const std::string& text) {
  Table t;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind, a, b, c, d, e;
    in >> kind >> a >> b >> c >> d >> e;
    if (kind == "vector") {
      const int v = std::atoi(a.c_str());
      const auto pointer = ParsePointer(b);
      if (v >= 0 && v < kVectors && a == std::to_string(v) && pointer) t.Vector(v) = *pointer;
    } else if (kind == "block") {
      const auto segment = ParseHex(a, 4), paragraphs = ParseHex(b, 4), owner = ParseHex(c, 4);
      if (segment && paragraphs && owner && *segment != 0) {
        if (t.blocks.size() >= kMaxBlocks && !t.blocks.contains(static_cast<uint16_t>(*segment)))
          return {};
        Block& block = t.blocks[static_cast<uint16_t>(*segment)];
        block.paragraphs = static_cast<uint16_t>(*paragraphs);
        block.owner = static_cast<uint16_t>(*owner);
      }
    } else if (kind == "process") {
      const auto segment = ParseHex(a, 4), environment = ParseHex(e, 4);
      const auto block = segment ? t.blocks.find(static_cast<uint16_t>(*segment)) : t.blocks.end();
      char* end_pid = nullptr;
      char* end_start = nullptr;
      const long pid = std::strtol(b.c_str(), &end_pid, 10);
      const unsigned long long start = std::strtoull(c.c_str(), &end_start, 10);
      if (block != t.blocks.end() && environment && !b.empty() && *end_pid == '\0' && pid > 0 &&
          !c.empty() && *end_start == '\0' && !d.empty()) {
        block->second.process = ProcessIdentity{static_cast<pid_t>(pid), start, d == "-" ? "" : d};
        block->second.environment = static_cast<uint16_t>(*environment);
      }
    } else if (kind == "handler") {
      const auto pointer = ParsePointer(a);
      const auto block = pointer ? t.blocks.find(SegmentOf(*pointer)) : t.blocks.end();
      if (block == t.blocks.end() || b.size() != 2 * kHandlerBlockSize) continue;
      HandlerBlock h{};
      bool ok = true;
      for (size_t i = 0; i < kHandlerBlockSize && ok; ++i) {
        const auto byte = ParseHex(b.substr(2 * i, 2), 2);
        ok = byte.has_value();
        if (ok) h[i] = static_cast<uint8_t>(*byte);
      }
      if (ok) block->second.handlers[OffsetOf(*pointer)] = h;
    }
  }
  return t;
}

// Takes the lock on the folder, waiting at most kLockWaitMs for another program to let go.
bool LockFolder(int fd, bool change) {
  const int kind = (change ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (int waited = 0;; waited += kLockPollMs) {
    if (flock(fd, kind) == 0) return true;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) return false;
    const timespec pause{0, kLockPollMs * 1'000'000L};
    nanosleep(&pause, nullptr);
  }
}

// The folder open and locked for one operation, or refused, or busy (its lock held too long).
class Session {
 public:
  Session(const std::string& folder, bool change) : folder_(folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat st {};
    // Only the user's own folder, closed to everyone else, is trusted.
    if (fstat(fd_, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    if (!LockFolder(fd_, change)) {
      busy_ = true;
      close(fd_);
      fd_ = -1;
      return;
    }
    // A table a crash left unfinished is of no use to anyone; its holder is gone.
    std::vector<FolderEntry> entries;
    if (change && ListFolder(folder_, entries)) {
      for (const FolderEntry& e : entries) {
        if (IsUnfinishedNewFile(e.name) && e.kind == FileKind::kRegular)
          unlinkat(fd_, e.name.c_str(), 0);
      }
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (fd_ >= 0) close(fd_);  // also lets go of the lock
  }
  bool ok() const { return fd_ >= 0; }
  bool busy() const { return busy_; }

  // Only a regular file of at most kMaxTableBytes is read; anything else reads as empty.
  Table Read() const {
    const int fd = OpenRegularFile(folder_ + "/table", O_RDONLY);
    if (fd < 0) return {};
    std::string text;
    const bool whole = ReadBounded(fd, text, kMaxTableBytes + 1);
    close(fd);
    if (!whole || text.size() > kMaxTableBytes) return {};
    return ParseTable(text);
  }

  bool Write(const Table& t) const {
    const std::string text = FormatTable(t);
    // Made whole beside the table and renamed over it through the file layer, so that a
    // crash leaves the old table or the new one.
    try {
      NewFile table(folder_ + "/table", NewFile::AtLink::kReplace, 0600);
      table.Write(text);
      table.Replace();
      return true;
    } catch (const RuntimeError&) {
      return false;
    }
  }

 private:
  std::string folder_;
  int fd_ = -1;
  bool busy_ = false;
};

class FolderRegistry : public HandlerRegistry {
 public:
  explicit FolderRegistry(std::string folder) : folder_(std::move(folder)) {}

  HandlerFound DetectHandler(int vector, std::string_view ident) override {
    Session s(folder_, false);
    if (!s.ok()) return {};
    return s.Read().Detect(vector, ident);
  }

  uint16_t RemoveHandler(int vector, std::string_view ident) override {
    Session s(folder_, true);
    if (!s.ok()) return 0;
    Table t = s.Read();
    const HandlerFound found = t.Detect(vector, ident);
    if (!found.found) return 0;
    t.Vector(vector) = found.PreviousHandler;
    return s.Write(t) ? found.OwnerPsp : 0;
  }

  FreeResult FreeResidentProgram(uint16_t owner, bool check_vectors) override {
    std::optional<ProcessIdentity> process;
    FreeResult result;
    {
      Session s(folder_, true);
      if (!s.ok()) return {1, 0};
      Table t = s.Read();
      const auto program = t.blocks.find(owner);
      if (owner == 0 || program == t.blocks.end() || program->second.owner != owner) return {1, 0};
      if (check_vectors) {
        for (int v = 0; v < kVectors; ++v) {
          if (v == 48 || v == 49 || !t.InsideBlock(t.Vector(v), owner)) continue;
          if (v < 128) return {4096 + v, 0};
          break;
        }
      }
      process = program->second.process;
      for (auto it = t.blocks.begin(); it != t.blocks.end();) {
        if (it->second.owner == owner) {
          result.paragraphs += it->second.paragraphs;
          it = t.blocks.erase(it);
        } else {
          ++it;
        }
      }
      if (!s.Write(t)) return {kInvalidBlock, 0};
    }
    // Outside the lock: the program takes it once more on its way out.
    if (process) EndProcess(*process, kEndWaitMs);
    return result;
  }

  StayResidentResult StayResident(const ProcessIdentity& who,
                                  std::span<const Hook> hooks) override {
    mkdir(folder_.c_str(), 0700);
    Session s(folder_, true);
    if (s.busy()) return {StayResidentResult::kBusy};
    if (!s.ok()) return {};
    Table t = s.Read();
    t.Sweep();
    for (const Hook& hook : hooks) {
      if (hook.vector < 0 || hook.vector >= kVectors) return {};
      if (t.Detect(hook.vector, hook.ident).found) return {StayResidentResult::kAlreadyResident};
    }
    const std::optional<uint16_t> segment = t.FreeSegment();
    if (!segment || hooks.size() * kHandlerSpacing + kFirstHandlerOffset >
                        static_cast<size_t>(kProgramParagraphs) * 16)
      return {};
    const uint16_t environment = static_cast<uint16_t>(*segment + kProgramParagraphs);
    Block& program = t.blocks[*segment];
    program = Block{kProgramParagraphs, *segment, who, environment, {}};
    t.blocks[environment] = Block{kEnvironmentParagraphs, *segment, std::nullopt, 0, {}};
    uint16_t offset = kFirstHandlerOffset;
    for (const Hook& hook : hooks) {
      program.handlers[offset] = MakeHandlerBlock(*segment, t.Vector(hook.vector), hook.ident);
      t.Vector(hook.vector) = FarPointer(*segment, offset);
      offset = static_cast<uint16_t>(offset + kHandlerSpacing);
    }
    if (!s.Write(t)) return {};
    return {StayResidentResult::kInstalled, *segment};
  }

  void LeaveResident(const ProcessIdentity& who) override {
    Session s(folder_, true);
    if (!s.ok()) return;
    Table t = s.Read();
    std::vector<uint16_t> own;
    for (const auto& [segment, block] : t.blocks) {
      if (block.process && *block.process == who) own.push_back(segment);
    }
    if (own.empty()) return;
    for (const uint16_t segment : own) t.Unload(segment);
    s.Write(t);
  }

 private:
  std::string folder_;
};

}  // namespace

std::string HandlerRegistryFolder(const Configuration& config) {
  const std::string& runtime = config.xdg_runtime_dir;
  if (!runtime.empty() && runtime[0] == '/') return runtime + "/planwick";
  return "/tmp/planwick-" + std::to_string(geteuid());
}

std::unique_ptr<HandlerRegistry> OpenHandlerRegistryAt(std::string folder) {
  return std::make_unique<FolderRegistry>(std::move(folder));
}

std::unique_ptr<HandlerRegistry> OpenHandlerRegistry(const Configuration& config) {
  return OpenHandlerRegistryAt(HandlerRegistryFolder(config));
}

}  // namespace pw::platform
