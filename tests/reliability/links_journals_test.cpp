// Data files that are symbolic links, and journals that do not belong to the file beside them.
// A link is followed only when the user running the program owns it and the regular file it
// leads to; then the card added, the card deleted and the forty cards imported all go to that
// file and the link stays. Any other link (another user's, to another user's file, to a FIFO,
// a device or a folder) leaves everything as it was. A journal is applied only to the file and
// record it was made for, while that record still holds its old bytes: after a crash and a
// copy put back from a backup, and for forged journals, the file stays byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "phonebook/phone_record.h"
#include "platform/dos_error.h"
#include "platform/record_file.h"
#include "tests/reliability/walk_support.h"
#include "tests/support/write_fault.h"

namespace pw::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr size_t kCardSize = phonebook::PhoneRecord::kSize;

std::string Card(const std::string& company) {
  phonebook::PhoneRecord r;
  r.Clear();
  r.Card1.SetText(company);
  std::string bytes(kCardSize, '\0');
  r.ToBytes(std::span<uint8_t, kCardSize>(reinterpret_cast<uint8_t*>(bytes.data()), kCardSize));
  return bytes;
}

// Forty cards for pwconvert, more than it writes in place: it rewrites the whole file.
std::string FortyCards() {
  std::string vcf;
  for (int i = 0; i < 40; ++i) {
    vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann " + std::to_string(i) +
           "\r\nN:" + std::to_string(i) + ";Ann;;;\r\nORG:Firm " + std::to_string(i) +
           "\r\nEND:VCARD\r\n";
  }
  return vcf;
}

enum class Change { kAdd, kDelete, kImport };

const char* NameOf(Change c) {
  return c == Change::kAdd ? "card added" : c == Change::kDelete ? "card deleted" : "40 imported";
}

Outcome Make(const WalkFolder& folder, Change change) {
  switch (change) {
    case Change::kAdd:
      return folder.Run("planwick", {}, "key p\nkey a\ntype Cole\nkey Esc\nkey Esc\nkey Esc\n", "");
    case Change::kDelete:
      return folder.Run("planwick", {}, "key p\nkey d\nkey y\nkey Esc\nkey Esc\n", "");
    case Change::kImport:
      break;
  }
  return folder.Run("pwconvert", {"--dir", ".", "import", "../cards.vcf"}, "", "");
}

// Whether the cards file `now` shows the change made to `before`.
bool Shows(Change change, const std::string& before, const std::string& now) {
  switch (change) {
    case Change::kAdd:
      return now.size() == before.size() + kCardSize && now.compare(0, before.size(), before) == 0;
    case Change::kDelete:
      return now.size() == before.size() && now != before;
    case Change::kImport:
      return now.size() >= before.size() + 40 * kCardSize;
  }
  return false;
}

class DataFileLink : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile((folder.root() / "cards.vcf").string(), FortyCards());
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
    fs::create_directories(elsewhere);
    fs::remove(folder.File("HBPHONE.dat"));
  }

  // The user's own link HBPHONE.dat to `target`.
  void LinkTo(const fs::path& target) { fs::create_symlink(target, folder.File("HBPHONE.dat")); }

  WalkFolder folder;
  const fs::path elsewhere = folder.root() / "elsewhere";
  const std::string cards = Card("Acme") + Card("Bolt");
};

TEST_F(DataFileLink, TheUsersLinkToTheUsersFileOutsideTheFolderTakesEveryChange) {
  const fs::path target = elsewhere / "cards.dat";
  LinkTo(target);
  for (const Change change : {Change::kAdd, Change::kDelete, Change::kImport}) {
    SCOPED_TRACE(NameOf(change));
    WriteFile(target.string(), cards);
    chmod(target.c_str(), 0640);
    const Outcome run = Make(folder, change);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(Shows(change, cards, ReadFile(target.string())));
    EXPECT_TRUE(fs::is_symlink(folder.File("HBPHONE.dat")));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing was made beside the link's target but the file itself.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(elsewhere)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"cards.dat"});
  }
}

// Each program refuses such a link as a file it cannot open; what matters is that it ends
// and that neither the link nor what it leads to changed.
TEST_F(DataFileLink, ALinkToAFifoADeviceOrAFolderIsRefusedByEveryChange) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device needs root";
  const fs::path fifo = elsewhere / "fifo", device = elsewhere / "null", dir = elsewhere / "dir";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  fs::create_directories(dir);
  WriteFile((dir / "card").string(), cards);
  for (const fs::path& target : {fifo, device, dir}) {
    fs::remove(folder.File("HBPHONE.dat"));
    LinkTo(target);
    for (const Change change : {Change::kAdd, Change::kImport}) {
      SCOPED_TRACE(target.filename().string() + ", " + NameOf(change));
      const Outcome run = Make(folder, change);
      EXPECT_LT(run.exit_code, 128) << run.err;
      EXPECT_NE(run.exit_code, 0) << run.err;
      EXPECT_TRUE(fs::is_symlink(folder.File("HBPHONE.dat")));
      EXPECT_TRUE(fs::is_fifo(fifo));
      EXPECT_TRUE(fs::is_character_file(device));
      EXPECT_EQ(ReadFile((dir / "card").string()), cards);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
  }
}

// The programs run as nobody (the folder is nobody's): a link or a file of another user's is
// refused; nobody's own link to nobody's own file is followed, which shows that the runs can
// write at all.
TEST_F(DataFileLink, AnotherUsersLinkOrFileIsRefusedByEveryChange) {
  if (geteuid() != 0) GTEST_SKIP() << "running the programs as nobody needs root";
  folder.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  fs::permissions(folder.root(), fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  for (const auto& e : fs::recursive_directory_iterator(folder.root()))
    ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(folder.root().c_str(), 0, 0), 0);
  const fs::path target = elsewhere / "cards.dat";
  LinkTo(target);
  struct Owners {
    uid_t link, file;
    bool followed;
  };
  for (const Owners& owners :
       {Owners{0, kNobody, false}, Owners{kNobody, 0, false}, Owners{kNobody, kNobody, true}}) {
    for (const Change change : {Change::kAdd, Change::kDelete, Change::kImport}) {
      SCOPED_TRACE(std::string("link of ") + (owners.link == 0 ? "root" : "nobody") + ", file of " +
                   (owners.file == 0 ? "root" : "nobody") + ", " + NameOf(change));
      WriteFile(target.string(), cards);
      // Writable by all, so that only the rule keeps nobody from it.
      chmod(target.c_str(), 0666);
      ASSERT_EQ(chown(target.c_str(), owners.file, owners.file), 0);
      ASSERT_EQ(lchown(folder.File("HBPHONE.dat").c_str(), owners.link, owners.link), 0);
      const Outcome run = Make(folder, change);
      EXPECT_LT(run.exit_code, 128) << run.err;
      EXPECT_TRUE(fs::is_symlink(folder.File("HBPHONE.dat")));
      const std::string now = ReadFile(target.string());
      if (owners.followed) {
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        EXPECT_TRUE(Shows(change, cards, now));
      } else {
        EXPECT_NE(run.exit_code, 0) << run.err;
        EXPECT_EQ(now, cards);
      }
    }
  }
}

// The journal beside HBPHONE.dat after the write of card 1 failed part way: the card update
// a crash interrupted.
class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    WriteFile(folder.File("HBPHONE.dat"), Card("Acme") + Card("Bolt v2"));
  }

  // Leaves the journal of "Bolt v3" written over "Bolt v2" as a crash before the card's own
  // write leaves it.
  void Crash() {
    const fs::path was = fs::current_path();
    fs::current_path(folder.data());
    platform::RecordFile file(kCardSize);
    file.Open("HBPHONE.dat");
    ASSERT_TRUE(file.IsOpen());
    const std::string v3 = Card("Bolt v3");
    {
      // After the journal's open, write, fsync, close, rename and the folder's fsync.
      WriteFault fault(7, "EIO");
      EXPECT_THROW(file.Write(1, std::span<const uint8_t>(
                                     reinterpret_cast<const uint8_t*>(v3.data()), v3.size())),
                   platform::RuntimeError);
    }
    file.Close();
    fs::current_path(was);
    ASSERT_TRUE(fs::exists(JournalFile()));
  }

  std::string JournalFile() const { return folder.File(".HBPHONE.dat.pwjournal"); }
  std::string Cards() const { return ReadFile(folder.File("HBPHONE.dat")); }
  void Start() const { ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0); }

  WalkFolder folder;
};

TEST_F(Journal, TheNextStartFinishesTheCrashedUpdate) {
  Crash();
  Start();
  EXPECT_EQ(Cards(), Card("Acme") + Card("Bolt v3"));
  EXPECT_FALSE(fs::exists(JournalFile()));
}

// The user puts back an older copy from drive A: after the crash, copied over the file (the
// same inode) or as a new file in its place; with the old card itself, too, put back as a new
// file. The next start leaves the copy as it was put back.
TEST_F(Journal, ACopyPutBackAfterACrashIsNotWrittenOver) {
  const std::string older = Card("Acme") + Card("Bolt v1");
  struct PutBack {
    const char* how;
    std::string copy;
    bool same_inode;
  };
  for (const PutBack& put :
       {PutBack{"copied over", older, true}, PutBack{"new file", older, false},
        PutBack{"same cards, new file", Card("Acme") + Card("Bolt v2"), false}}) {
    SCOPED_TRACE(put.how);
    WriteFile(folder.File("HBPHONE.dat"), Card("Acme") + Card("Bolt v2"));
    Crash();
    if (put.same_inode) {
      WriteFile(folder.File("HBPHONE.dat"), put.copy);
    } else {
      WriteFile(folder.File("copy"), put.copy);
      fs::rename(folder.File("copy"), folder.File("HBPHONE.dat"));
    }
    Start();
    EXPECT_EQ(Cards(), put.copy);
    EXPECT_FALSE(fs::exists(JournalFile()));
  }
}

// A journal as the file layer writes it, for the file `data` names.
std::string JournalFor(const std::string& data, uint64_t offset, const std::string& from,
                       const std::string& to) {
  struct stat st {};
  stat(data.c_str(), &st);
  std::string j = "PWJ2";
  const auto put = [&j](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) j.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(st.st_dev, 8);
  put(st.st_ino, 8);
  put(offset, 8);
  put(to.size(), 4);
  uint64_t h = 14695981039346656037ull;
  for (const char c : j.substr(4) + from + to) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  put(h, 8);
  return j + from + to;
}

// Journals planted beside the file: for a place that is no record, for a record past the
// end, 64 KiB long, another user's, writable by all. None changes a byte; the last case, a
// journal the user's own program could have left, shows that the forgeries are whole and
// would be applied but for what makes them forged.
TEST_F(Journal, ForgedJournalsChangeNoByte) {
  const std::string cards = Card("Acme") + Card("Bolt v2");
  const std::string data = folder.File("HBPHONE.dat");
  const std::string junk(kCardSize, 'X');
  struct Forgery {
    const char* what;
    uint64_t offset;
    std::string from, to;
    uid_t owner;
    mode_t mode;
    bool applied;
  };
  const std::vector<Forgery> forgeries = {
      {"off a record boundary", 100, cards.substr(100, kCardSize), junk, 0, 0600, false},
      {"past the end", 2 * kCardSize, std::string(kCardSize, '\0'), junk, 0, 0600, false},
      {"64 KiB long", 0, cards + std::string(65536 - cards.size(), '\0'), std::string(65536, 'X'),
       0, 0600, false},
      {"another user's", kCardSize, Card("Bolt v2"), junk, kNobody, 0600, false},
      {"writable by all", kCardSize, Card("Bolt v2"), junk, 0, 0666, false},
      {"the user's own", kCardSize, Card("Bolt v2"), junk, 0, 0600, true},
  };
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    if (f.owner != geteuid() && geteuid() != 0) continue;
    WriteFile(data, cards);
    WriteFile(JournalFile(), JournalFor(data, f.offset, f.from, f.to));
    ASSERT_EQ(chmod(JournalFile().c_str(), f.mode), 0);
    if (f.owner != 0) {
      ASSERT_EQ(chown(JournalFile().c_str(), f.owner, f.owner), 0);
    }
    Start();
    EXPECT_EQ(Cards(), f.applied ? Card("Acme") + junk : cards);
    EXPECT_FALSE(fs::exists(JournalFile()));
  }
}

}  // namespace
}  // namespace pw::testing
