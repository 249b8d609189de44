// The registry of resident handlers with real processes as owners: what is found, what removing
// and freeing do and answer, that an ended or replaced process counts as absent and is never
// signalled, and that a folder that is not the user's own counts as empty.
#include "platform/handler_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/headless_kit.h"
#include "tests/support/sleeper.h"
#include "tests/support/write_fault.h"

namespace pw::platform {
namespace {

using testing::ReadFile;
using testing::Sleeper;
using testing::TempDir;

const std::vector<Hook> kAlarmHooks = {{8, "TICKCLOCK"}, {100, "INFOCLOCK"}};

class HandlerRegistryTest : public ::testing::Test {
 protected:
  std::string folder() const { return dir_.File("planwick"); }
  std::unique_ptr<HandlerRegistry> Registry() const { return OpenHandlerRegistryAt(folder()); }
  uint16_t Install(const ProcessIdentity& who, const std::vector<Hook>& hooks = kAlarmHooks) {
    const StayResidentResult r = Registry()->StayResident(who, hooks);
    EXPECT_EQ(r.outcome, StayResidentResult::kInstalled);
    return r.owner;
  }

  TempDir dir_;
};

TEST_F(HandlerRegistryTest, FindsALiveHandlerBySignatureAndExactIdentification) {
  Sleeper alarm;
  const uint16_t owner = Install(alarm.Identity());
  ASSERT_NE(owner, 0);
  struct Row {
    int vector;
    const char* ident;
    bool found;
  };
  const Row rows[] = {
      {8, "TICKCLOCK", true},   {8, "TICKCLOCKS", true},  // cut to nine characters
      {8, "tickclock", false},  {8, "TICKCLOC", false},    {8, "INFOCLOCK", false},
      {100, "INFOCLOCK", true}, {9, "TICKCLOCK", false},   {0, "", false},
      {-1, "TICKCLOCK", false}, {256, "TICKCLOCK", false},
  };
  auto registry = Registry();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.vector) + " " + row.ident);
    const HandlerFound found = registry->DetectHandler(row.vector, row.ident);
    EXPECT_EQ(found.found, row.found);
    if (!row.found) continue;
    EXPECT_EQ(found.OwnerPsp, owner);
    EXPECT_NE(found.environment, 0);
    EXPECT_NE(found.environment, owner);
    EXPECT_EQ(found.PreviousHandler, 0u);
  }
  // A second copy is not loaded while the first one is registered.
  Sleeper second;
  EXPECT_EQ(registry->StayResident(second.Identity(), kAlarmHooks).outcome,
            StayResidentResult::kAlreadyResident);
  EXPECT_EQ(registry->DetectHandler(8, "TICKCLOCK").OwnerPsp, owner);
}

TEST_F(HandlerRegistryTest, FreeingAnswersWithTheCodeOfWhatStillHoldsTheProgram) {
  struct Row {
    const char* what;
    std::vector<Hook> hooks;
    std::vector<Hook> removed;
    int error;
  };
  const Row rows[] = {
      {"both taken out", kAlarmHooks, kAlarmHooks, 0},
      {"vector 8 still hooked", kAlarmHooks, {{100, "INFOCLOCK"}}, 4096 + 8},
      {"vector 100 still hooked", kAlarmHooks, {{8, "TICKCLOCK"}}, 4096 + 100},
      {"48, 49 and vectors from 128 on do not count",
       {{48, "A"}, {49, "B"}, {128, "C"}, {255, "D"}},
       {},
       0},
      {"127 does", {{127, "A"}, {200, "B"}}, {{200, "B"}}, 4096 + 127},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Sleeper program;
    const uint16_t owner = Install(program.Identity(), row.hooks);
    auto registry = Registry();
    for (const Hook& hook : row.removed)
      EXPECT_EQ(registry->RemoveHandler(hook.vector, hook.ident), owner);
    const FreeResult freed = registry->FreeResidentProgram(owner, true);
    EXPECT_EQ(freed.error, row.error);
    if (row.error == 0) {
      EXPECT_EQ(freed.paragraphs, 0x110u);  // the program block and its environment
      EXPECT_EQ(program.EndedBy(), SIGTERM);
      EXPECT_EQ(registry->FreeResidentProgram(owner, true).error, 1);  // nothing left to free
    } else {
      EXPECT_EQ(freed.paragraphs, 0u);
      EXPECT_EQ(program.EndedBy(), 0);
      EXPECT_TRUE(registry->DetectHandler(row.error - 4096, row.hooks[0].ident).found ||
                  registry->DetectHandler(row.error - 4096, row.hooks[1].ident).found);
      // Without the check the memory goes all the same.
      EXPECT_EQ(registry->FreeResidentProgram(owner, false).error, 0);
      EXPECT_EQ(program.EndedBy(), SIGTERM);
    }
  }
  EXPECT_EQ(Registry()->FreeResidentProgram(0x2000, true).error, 1);
  EXPECT_EQ(Registry()->FreeResidentProgram(0, false).error, 1);
}

TEST_F(HandlerRegistryTest, RemovingGivesTheVectorItsPreviousHandlerBack) {
  Sleeper first, second;
  const uint16_t a = Install(first.Identity(), {{8, "FIRST"}});
  const uint16_t b = Install(second.Identity(), {{8, "SECOND"}});
  ASSERT_NE(a, b);
  auto registry = Registry();
  EXPECT_FALSE(registry->DetectHandler(8, "FIRST").found);  // the vector leads to SECOND
  const uint32_t first_handler = registry->DetectHandler(8, "SECOND").PreviousHandler;
  EXPECT_EQ(first_handler >> 16, a);
  EXPECT_EQ(registry->RemoveHandler(8, "FIRST"), 0);
  EXPECT_EQ(registry->RemoveHandler(8, "SECOND"), b);
  EXPECT_EQ(registry->RemoveHandler(8, "SECOND"), 0);  // a second time finds nothing
  EXPECT_TRUE(registry->DetectHandler(8, "FIRST").found);

  // A program that ends on its own unwinds its vectors the same way.
  Sleeper third;
  Install(third.Identity(), {{8, "THIRD"}});
  registry->LeaveResident(third.Identity());
  EXPECT_TRUE(registry->DetectHandler(8, "FIRST").found);
  EXPECT_EQ(third.EndedBy(), 0);  // leaving is the program's own doing: it is not signalled
}

TEST_F(HandlerRegistryTest, AnEndedProcessCountsAsAbsentAndItsBlocksGo) {
  uint16_t owner = 0;
  {
    Sleeper ended;
    owner = Install(ended.Identity());
    kill(ended.pid(), SIGKILL);
    // Ended but not yet reaped, then gone altogether.
    for (int i = 0; i < 200 && IdentifyProcess(ended.pid()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Registry()->DetectHandler(8, "TICKCLOCK").found);
    ended.Reap();
    EXPECT_FALSE(Registry()->DetectHandler(8, "TICKCLOCK").found);
    EXPECT_EQ(Registry()->RemoveHandler(8, "TICKCLOCK"), 0);
  }
  // The next program to stay resident is not refused, and gets the memory back.
  Sleeper next;
  EXPECT_EQ(Install(next.Identity()), owner);
  EXPECT_TRUE(Registry()->DetectHandler(100, "INFOCLOCK").found);
}

TEST_F(HandlerRegistryTest, AProcessIdNowOfAnotherProcessIsNeverSignalled) {
  Sleeper other;
  ProcessIdentity registered = other.Identity();
  registered.start_time += 1;  // the registered process ended and its id went to `other`
  const uint16_t owner = Install(registered);
  auto registry = Registry();
  EXPECT_FALSE(registry->DetectHandler(8, "TICKCLOCK").found);
  EXPECT_EQ(registry->FreeResidentProgram(owner, false).error, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(other.EndedBy(), 0);

  ProcessIdentity other_boot = other.Identity();
  other_boot.boot_id = "an-earlier-boot";
  const uint16_t again = Install(other_boot);
  EXPECT_FALSE(registry->DetectHandler(8, "TICKCLOCK").found);
  EXPECT_EQ(registry->FreeResidentProgram(again, false).error, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(other.EndedBy(), 0);
}

TEST_F(HandlerRegistryTest, AFolderNotTheUsersOwnOrOpenToOthersIsRefusedAndEmpty) {
  Sleeper alarm;
  const uint16_t owner = Install(alarm.Identity());
  const std::string good = dir_.File("good");
  struct Row {
    const char* what;
    void (*spoil)(const std::string& folder, const std::string& good);
  };
  const Row rows[] = {
      {"owned by another user",
       [](const std::string& f, const std::string&) { ASSERT_EQ(chown(f.c_str(), 12345, -1), 0); }},
      {"open to the group",
       [](const std::string& f, const std::string&) { chmod(f.c_str(), 0750); }},
      {"open to others", [](const std::string& f, const std::string&) { chmod(f.c_str(), 0701); }},
      {"a link to the user's folder",
       [](const std::string& f, const std::string& g) {
         std::filesystem::rename(f, g);
         std::filesystem::create_directory_symlink(g, f);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (geteuid() != 0 && row.spoil == rows[0].spoil) continue;  // only root can give it away
    ASSERT_TRUE(Registry()->DetectHandler(8, "TICKCLOCK").found);
    row.spoil(folder(), good);
    auto registry = Registry();
    EXPECT_FALSE(registry->DetectHandler(8, "TICKCLOCK").found);
    EXPECT_EQ(registry->RemoveHandler(8, "TICKCLOCK"), 0);
    EXPECT_EQ(registry->FreeResidentProgram(owner, false).error, 1);
    Sleeper another;
    EXPECT_EQ(registry->StayResident(another.Identity(), kAlarmHooks).outcome,
              StayResidentResult::kRefused);
    EXPECT_EQ(alarm.EndedBy(), 0);
    // Put right for the next row.
    if (std::filesystem::is_symlink(folder())) {
      std::filesystem::remove(folder());
      std::filesystem::rename(good, folder());
    }
    ASSERT_EQ(chown(folder().c_str(), geteuid(), -1), 0);
    chmod(folder().c_str(), 0700);
  }
}

TEST_F(HandlerRegistryTest, ADamagedTableReadsAsWhatCanBeRead) {
  Sleeper alarm;
  Install(alarm.Identity());
  const std::string table = folder() + "/table";
  const std::string good = testing::ReadFile(table);
  const std::string rows[] = {
      "",
      std::string("\0\xff\x01garbage\n\n", 12),
      good.substr(0, good.find("handler") + 20),
      "vector 8 1000:0100\nvector 999 1000:0100\nvector x 1:2\nblock 1000 zz 1000\nhandler 1:2 "
      "00\n",
      std::string(3 << 20, 'v'),
  };
  for (const std::string& damaged : rows) {
    testing::WriteFile(table, damaged);
    auto registry = Registry();
    EXPECT_FALSE(registry->DetectHandler(8, "TICKCLOCK").found);
    // The next program to stay resident writes a sound table again.
    Sleeper next;
    EXPECT_NE(Install(next.Identity()), 0);
    EXPECT_TRUE(registry->DetectHandler(100, "INFOCLOCK").found);
    registry->LeaveResident(next.Identity());
    EXPECT_FALSE(registry->DetectHandler(100, "INFOCLOCK").found);
  }
}

TEST(HandlerRegistryFolder, IsUnderTheRuntimeDirectoryOrAPrivateOneInTmp) {
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> saved =
      before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  const std::string fallback = "/tmp/planwick-" + std::to_string(geteuid());
  const std::pair<const char*, std::string> rows[] = {
      {"/run/user/1000", "/run/user/1000/planwick"},
      {"relative", fallback},
      {"", fallback},
      {nullptr, fallback},
  };
  for (const auto& [runtime, folder] : rows) {
    if (runtime != nullptr) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(HandlerRegistryFolder(), folder);
  }
  if (saved) {
    setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// The table is made whole beside the old one and renamed over it: a write that fails at any
// step before the rename leaves the old table and nothing beside it, and answers that the
// program is not registered; a table a crash left unfinished goes with the next change.
TEST_F(HandlerRegistryTest, ATableWriteCutShortLeavesTheOldTable) {
  Sleeper first;
  const uint16_t owner = Install(first.Identity());
  ASSERT_NE(owner, 0);
  const std::string table = folder() + "/table";
  const std::string old = ReadFile(table);
  struct stat st {};
  ASSERT_EQ(stat(table.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto names = [this] {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder()))
      found.push_back(e.path().filename().string());
    return found;
  };
  // The calls of a change: open, write, fsync and close of the new table, then the rename.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("writing call " + std::to_string(n));
    testing::WriteFault fault(n, "EIO");
    EXPECT_EQ(Registry()->RemoveHandler(8, "TICKCLOCK"), 0) << "answered as removed";
    EXPECT_EQ(ReadFile(table), old);
    EXPECT_EQ(names(), std::vector<std::string>{"table"});
  }
  { std::ofstream(folder() + "/.table.abcdefgh.pwtmp") << "half a tab"; }
  EXPECT_EQ(Registry()->RemoveHandler(8, "TICKCLOCK"), owner);
  EXPECT_EQ(names(), std::vector<std::string>{"table"});
  EXPECT_NE(ReadFile(table), old);
}

}  // namespace
}  // namespace pw::platform
