/*
 * Runs planwick's screens headless in a temporary folder and turns fuzz bytes into the script of
 * keys and clicks that drives them. The folder is made once per process, on first use, and becomes
 * the current directory; its initial files are kept in memory so that ResetDataFiles can restore
 * them between runs. A target with a data file of its own resets first, then puts the file, then
 * builds a FuzzKit, since a later reset would undo the file.
 */
#include "fuzz/fuzz_kit.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>

#include "platform/headless/script.h"
#include "setup/data_files.h"

namespace pw::fuzz {
namespace {

namespace fs = std::filesystem;

struct WorkFolder {
  fs::path path;
  std::map<std::string, std::string> data_files;
  // Each data file as it was last written back, to pass over the ones a run did not touch.
  std::map<std::string, struct stat> written;

  WorkFolder() {
    // tools/fuzz puts the folder in memory (TMPDIR), where the fsync of every write is free.
    const char* tmp = std::getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pw-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a buffer it can write to.
    path = mkdtemp(name.data());
    fs::current_path(path);
    // Settings inherited from the calling environment are dropped, so that they cannot change what
    // an input does.
    for (const char* var :
         {"PLANWICK_VIDEO", "PLANWICK_SCRIPT", "PLANWICK_SCRIPT_FD", "PLANWICK_TEXTLOG",
          "PLANWICK_CLOCK", "PLANWICK_DAY_OFFSET", "PLANWICK_FAULT", "PLANWICK_FOLDER_LOCK"})
      unsetenv(var);
    setenv("PLANWICK_PRINTER", "/dev/null", 1);
    setenv("PLANWICK_DRIVE_A", (path / "drive-a").c_str(), 1);
    setenv("SHELL", "/bin/true", 1);
    setenv("PATH", (path / "no-programs").c_str(), 1);
    for (const char* port : {"PLANWICK_COM1", "PLANWICK_COM2", "PLANWICK_COM3", "PLANWICK_COM4"})
      setenv(port, (path / "no-modem").c_str(), 1);
    NullTerminal terminal;
    platform::FileTextLog log("");
    setup::SetUpDataFiles(terminal, log);
    std::ifstream help(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", std::ios::binary);
    // The name is relative and works because the folder is already current. Nothing in this
    // constructor may call Folder(), whose static is still being initialized.
    PutFile("HELP.DAT", std::string(std::istreambuf_iterator<char>(help), {}));
    // The copy is taken after setup and HELP.DAT, so both are restored later. script.txt does not
    // exist yet, so a reset deletes it as a leftover.
    for (const auto& e : fs::directory_iterator(path)) {
      std::ifstream in(e.path(), std::ios::binary);
      data_files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  // Runs at a normal exit; a trap ends the process without it and leaves the folder behind. The
  // error codes keep a failed removal from throwing out of a destructor.
  ~WorkFolder() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(path, ec);
  }
};

WorkFolder& Folder() {
  static WorkFolder folder;
  return folder;
}

// The script names of the keys, in the order input bytes pick them.
const std::array<std::string, 155>& KeyNames() {
  // 94 printable characters, 15 named keys, 10 function keys, 26 Ctrl keys and 10 keypad digits
  // make 155. Byte 0 is "!", 94 is Space and 154 is KP9; changing the order or the count changes
  // what saved inputs mean.
  static const std::array<std::string, 155> names = [] {
    std::array<std::string, 155> n;
    size_t i = 0;
    for (char c = 33; c <= 126; ++c) n[i++] = std::string(1, c);
    for (const char* named : {"Space", "Enter", "Esc", "Tab", "Backspace", "Up", "Down", "Left",
                              "Right", "PgUp", "PgDn", "Home", "End", "Ins", "Del"})
      n[i++] = named;
    for (int f = 1; f <= 10; ++f) n[i++] = "F" + std::to_string(f);
    for (char c = 'A'; c <= 'Z'; ++c) n[i++] = std::string("Ctrl-") + c;
    for (char c = '0'; c <= '9'; ++c) n[i++] = std::string("KP") + c;
    return n;
  }();
  return names;
}

}  // namespace

void EnterWorkFolder() {
  Folder();
}

void PutFile(const std::string& name, std::string_view bytes) {
  // The temporary stream closes at the end of this statement, so the lstat that follows in
  // ResetDataFiles sees the final size and time.
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ResetDataFiles() {
  WorkFolder& folder = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder.path, ec)) {
    if (folder.data_files.count(e.path().filename()) == 0) fs::remove_all(e.path(), ec);
  }
  for (const auto& [name, bytes] : folder.data_files) {
    struct stat now {};
    const auto it = folder.written.find(name);
    // Inode, size and modification time must all match for a file to be passed over. A deleted
    // file fails lstat and is rewritten, and on the first call nothing is recorded, so everything
    // is.
    if (it != folder.written.end() && lstat(name.c_str(), &now) == 0 &&
        now.st_ino == it->second.st_ino && now.st_size == it->second.st_size &&
        now.st_mtim.tv_sec == it->second.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == it->second.st_mtim.tv_nsec)
      continue;
    PutFile(name, bytes);
    if (lstat(name.c_str(), &now) == 0) folder.written[name] = now;
  }
}

std::string KeyScript(const uint8_t* data, size_t size, size_t max_events) {
  const auto& names = KeyNames();
  std::string script;
  size_t events = 0;
  for (size_t i = 0; i < size && events < max_events; ++i, ++events) {
    const uint8_t b = data[i];
    if (b < names.size()) {
      script += "key " + names[b] + "\n";
    } else if (b < 254) {
      // A click takes two more bytes, read as 0 when the input ends, but counts as one event. They
      // are scaled to x 0-637 and y 0-348: bytes 200, 128, 64 give "click 320 87".
      const uint8_t x = i + 1 < size ? data[++i] : 0;
      const uint8_t y = i + 1 < size ? data[++i] : 0;
      script += "click " + std::to_string(x * 640 / 256) + " " + std::to_string(y * 350 / 256) +
                (b < 230   ? "\n"
                 : b < 250 ? " right\n"
                           : " both\n");
    } else {
      script += b == 254 ? "wait 60000\n" : "idle 70000\n";
    }
  }
  return script;
}

FuzzKit::FuzzKit(const std::string& script, screenkit::KitVariant variant) {
  // Must come first: script.txt is a relative name and belongs in the work folder.
  EnterWorkFolder();
  PutFile("script.txt", script);
  const int fd = open("script.txt", O_RDONLY | O_CLOEXEC);
  // The fixed starting clock lets the same input replay at the same time of day.
  backend_ = std::make_unique<platform::HeadlessBackend>(
      std::make_unique<platform::Script>(fd, "script.txt"),
      *platform::ParseClock("2026-12-16T09:41:30"), 0, log_, terminal_);
  // The Kit is built in static storage shared by every FuzzKit, so one must be destroyed before
  // the next is made.
  alignas(screenkit::Kit) static unsigned char storage[sizeof(screenkit::Kit)];
  kit_ = new (storage) screenkit::Kit(backend_->Get(), variant);
  kit_->platform.video.Open(kit_->frame);
}

FuzzKit::~FuzzKit() {
  // Placement new needs this explicit destructor call. It runs before the members are destroyed,
  // while the backend the Kit was built on still exists.
  kit_->~Kit();
}

}  // namespace pw::fuzz
