// Every operation that writes, with each of its writing calls (open for writing, write, fsync,
// rename, close) failing in turn with a full disk, an I/O error or a write-protected disk: the
// program ends with the run-time error and its DOS number, or goes on where it should; after
// the next start every file is old or new, record by record, never torn; nothing is left
// behind. CTest walks the calls around each write; PW_FAULT_WALK=full (tools/fault-walk) walks
// every call with every error and prints the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "notes/note_record.h"
#include "phonebook/phone_record.h"
#include "tests/reliability/walk_support.h"

namespace pw::testing {
namespace {

std::string Note(const std::string& heading, const std::string& text) {
  notes::NoteRecord r;
  r.Heading.SetText(heading);
  for (size_t i = 0; i < text.size(); ++i) r.Body[i + 1] = static_cast<uint8_t>(text[i]);
  std::string bytes(notes::NoteRecord::kSize, '\0');
  r.ToBytes(std::span<uint8_t, notes::NoteRecord::kSize>(reinterpret_cast<uint8_t*>(bytes.data()),
                                                         notes::NoteRecord::kSize));
  return bytes;
}

std::string Card(const std::string& company, const std::string& name) {
  phonebook::PhoneRecord r;
  r.Clear();
  r.Card1.SetText(company);
  r.Card2.SetText(name);
  std::string bytes(phonebook::PhoneRecord::kSize, '\0');
  r.ToBytes(std::span<uint8_t, phonebook::PhoneRecord::kSize>(
      reinterpret_cast<uint8_t*>(bytes.data()), phonebook::PhoneRecord::kSize));
  return bytes;
}

struct Scenario {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string script;
  // Files put into the folder Pwfile made (none for Pwfile's own scenario).
  std::map<std::string, std::string> files;
  // An add that first looks for a free record: a record that cannot be read there is passed
  // over, so a failing read of the search makes the new record an appended one instead.
  bool search_may_append = false;
};

// Names the scenario in the test list instead of dumping its bytes.
void PrintTo(const Scenario& s, std::ostream* os) {
  *os << s.name;
}

const std::string kAlarmEdit = [] {
  const std::string field = "key Backspace\nkey Backspace\ntype ";
  return "key s\nkey Enter\n" + field + "12\nkey Enter\n" + field + "16\nkey Enter\n" + field +
         "26\nkey Enter\n" + field + "9\nkey Enter\n" + field + "30\nkey Enter\n" +
         "type WALK\nkey Enter\nkey Esc\nkey x\nkey Esc\n";
}();

// alarm.dat as alarmctl makes it when it is missing: fifty lines of 0, ten empty notes.
const std::string kAlarmFile = [] {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "0\r\n";
  for (int i = 0; i < 10; ++i) text += "\r\n";
  return text;
}();

const Scenario kScenarios[] = {
    {"Pwfile", "Pwfile", {}, "", {}},
    {"TempDat", "planwick", {}, "key Esc\n", {}},
    {"DayNoteAdd",
     "planwick",
     {},
     "key c\nkey a\ntype Lunch\nkey Esc\nkey Esc\nkey Esc\n",
     {},
     true},
    {"DayNoteAppend",
     "planwick",
     {},
     "key c\nkey a\ntype Lunch\nkey Esc\nkey Esc\nkey Esc\n",
     {{"HAPPOINT.dat", Note("12/1/26", "one") + Note("12/2/26", "two")}}},
    {"DayNoteUpdate",
     "planwick",
     {},
     "key c\nkey u\ntype more \nkey Esc\nkey Esc\nkey Esc\n",
     {{"HAPPOINT.dat", Note("12/16/26", "Lunch") + Note("", "")}}},
    {"DayNoteDelete",
     "planwick",
     {},
     "key c\nkey d\nkey y\nkey Esc\nkey Esc\n",
     {{"HAPPOINT.dat", Note("12/16/26", "Lunch") + Note("12/16/26", "Tea")}}},
    {"DayNotePaste",
     "planwick",
     {},
     "key c\nkey c\nkey Right\nkey p\nkey y\nkey Esc\nkey Esc\n",
     {{"HAPPOINT.dat", Note("12/16/26", "Lunch") + Note("12/17/26", "Tea")}}},
    {"FreeNote", "planwick", {}, "key n\nkey u\ntype Buy milk\nkey Esc\nkey Esc\nkey Esc\n", {}},
    {"ReminderChange",
     "planwick",
     {},
     "key r\nkey Enter\nkey u\nkey y\ntype 12\nkey Enter\ntype 16\nkey Enter\ntype Party\n"
     "key Enter\ntype Call\nkey Esc\nkey Esc\nkey Esc\n",
     {}},
    {"ReminderDelete",
     "planwick",
     {},
     "key r\nkey d\nkey y\nkey Esc\nkey Esc\n",
     {{"HREMIND.DAT", Note("1/2 - Dentist", "card") + std::string(15 * 1582, '\0')}}},
    {"ReminderMove",
     "planwick",
     {},
     "key r\nkey m\ntype 2\nkey Enter\nkey y\nkey Esc\nkey Esc\n",
     {{"HREMIND.DAT", Note("1/2 - Dentist", "card") + std::string(15 * 1582, '\0')}}},
    {"Backup", "planwick", {}, "key m\nkey b\nkey y\nkey x\nkey Esc\n", {}},
    {"CardAdd", "planwick", {}, "key p\nkey a\ntype Acme\nkey Esc\nkey Esc\nkey Esc\n", {}, true},
    {"CardDelete",
     "planwick",
     {},
     "key p\nkey d\nkey y\nkey Esc\nkey Esc\n",
     {{"HBPHONE.dat", Card("Acme", "Ann") + Card("Bolt", "Bob")}}},
    {"AlarmDat", "alarmctl", {}, kAlarmEdit, {{"alarm.dat", kAlarmFile}}},
    {"LabelFile", "labeler", {}, "key s\nkey s\ntype WALK\nkey Enter\nkey Esc\n", {}},
    {"PwconvertImport", "pwconvert", {"--dir", ".", "import", "../cards.vcf"}, "", {}},
};

// One writing call of the operation, as the seam names it.
struct Point {
  int n;
  std::string call, path;
};

std::vector<Point> PointsOf(const std::string& err) {
  std::vector<Point> points;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("fault point ", 0) != 0) continue;
    std::istringstream words(line.substr(12));
    Point p;
    words >> p.n >> p.call;
    std::getline(words >> std::ws, p.path);
    points.push_back(p);
  }
  return points;
}

bool IsDataFilePath(const std::string& path) {
  const std::string base = path.substr(path.rfind('/') + 1);
  return !base.empty() && base[0] != '.';
}

// The calls CTest walks: every write, fsync and rename, every call on a new file or a
// journal, and the open and close of a data file around each write into it; at most 8,
// spread over the operation.
std::vector<int> QuickPoints(const std::vector<Point>& points) {
  std::set<int> picked;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (p.call != "open" && p.call != "close") {
      picked.insert(p.n);
    } else if (!IsDataFilePath(p.path)) {
      picked.insert(p.n);
    }
    if (p.call == "write" && IsDataFilePath(p.path)) {
      for (size_t j = i; j-- > 0;)
        if (points[j].call == "open" && points[j].path == p.path) {
          picked.insert(points[j].n);
          break;
        }
      for (size_t j = i + 1; j < points.size(); ++j)
        if (points[j].call == "close" && points[j].path == p.path) {
          picked.insert(points[j].n);
          break;
        }
    }
  }
  std::vector<int> all(picked.begin(), picked.end());
  if (all.size() <= 8) return all;
  std::vector<int> spread;
  for (size_t i = 0; i < 8; ++i) spread.push_back(all[i * all.size() / 8]);
  return spread;
}

int DosCodeOf(const std::string& error) {
  return error == "ENOSPC" ? 101 : error == "EIO" ? 160 : 150;
}

class FaultWalk : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultWalk, EveryWritingCallFailingLeavesEachFileOldOrNew) {
  const Scenario& s = GetParam();
  const bool full = std::getenv("PW_FAULT_WALK") != nullptr &&
                    std::string(std::getenv("PW_FAULT_WALK")) == "full";
  WalkFolder folder;
  WriteFile((folder.root() / "cards.vcf").string(),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Walk Ann\r\nN:Ann;Walk;;;\r\nORG:Walk\r\n"
            "TEL;TYPE=WORK:555 0100\r\nEND:VCARD\r\n");
  if (std::string(s.program) != "Pwfile") {
    ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
    fs::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", folder.File("HELP.DAT"));
    for (const auto& [name, bytes] : s.files) WriteFile(folder.File(name), bytes);
  }
  const FolderState before = folder.State();
  const Outcome reference =
      folder.Run(s.program, s.args, s.script, std::string(s.program) + ":0:EIO");
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const FolderState after = folder.State();
  ASSERT_NE(before, after) << "the operation wrote nothing";
  const std::vector<Point> points = PointsOf(reference.err);
  ASSERT_FALSE(points.empty());
  // The states a file may be in: old, new, and for an add whose search could not read, the
  // old file with the new record appended.
  std::vector<FolderState> allowed = {before, after};
  if (s.search_may_append) {
    FolderState appended = before;
    for (const auto& [name, bytes] : after) {
      const size_t size = RecordSizeOf(name);
      const auto old = before.find(name);
      if (size == 0 || old == before.end() || old->second.size() != bytes.size()) continue;
      for (size_t at = 0; at + size <= bytes.size(); at += size)
        if (bytes.compare(at, size, old->second, at, size) != 0)
          appended[name] = old->second + bytes.substr(at, size);
    }
    allowed.push_back(appended);
  }

  std::vector<int> walk;
  if (full) {
    for (const Point& p : points) walk.push_back(p.n);
  } else {
    walk = QuickPoints(points);
  }
  std::map<int, int> exits;
  int runs = 0;
  for (const int n : walk) {
    std::vector<std::string> errors = {"ENOSPC", "EIO", "EROFS"};
    if (!full) errors = {errors[static_cast<size_t>(n) % 3]};
    for (const std::string& error : errors) {
      SCOPED_TRACE("call " + std::to_string(n) + " (" + points[static_cast<size_t>(n - 1)].call +
                   " " + points[static_cast<size_t>(n - 1)].path + ") " + error);
      folder.Restore(before);
      const Outcome run =
          folder.Run(s.program, s.args, s.script,
                     std::string(s.program) + ":" + std::to_string(n) + ":" + error);
      ++runs;
      ++exits[run.exit_code];
      EXPECT_NE(run.err.find("fault injected"), std::string::npos) << run.err;
      // The run-time error with the failure's DOS number (or "file not open" for a file whose
      // open failed earlier), or the program went on: to its end, or to the end of a script
      // that the failure shortened. pwconvert reports and ends with 1.
      const int code = run.exit_code;
      const bool reported = code == DosCodeOf(error) || code == 103 || code == 5;
      if (std::string(s.program) == "pwconvert") {
        EXPECT_TRUE(code == 0 || code == 1) << code << run.err;
      } else {
        EXPECT_TRUE(reported || code == 0 || code == 99) << code << run.out << run.err;
        if (reported) {
          EXPECT_NE(run.out.find("Runtime error " + std::to_string(code)), std::string::npos)
              << run.out;
        }
      }
      const bool pwfile = std::string(s.program) == "Pwfile";
      // Right after the run a journal may still hold the write that failed.
      FolderState right_after = folder.State();
      std::erase_if(right_after, [](const auto& entry) {
        return entry.first.find(".pwjournal") != std::string::npos;
      });
      EXPECT_EQ(Mismatch(right_after, allowed, pwfile), "") << "right after the run";
      // The next start finishes what a journal holds and clears what was left unfinished.
      if (!pwfile) {
        ASSERT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
      }
      const FolderState recovered = folder.State();
      EXPECT_EQ(Mismatch(recovered, allowed, pwfile), "") << "after the next start";
      if (pwfile) {
        EXPECT_EQ(folder.Run("Pwfile", {}, "", "").exit_code, 0);
        EXPECT_EQ(folder.State(), after) << "a later run makes every file whole";
      }
    }
  }
  if (full) {
    std::ostringstream figures;
    figures << "fault walk " << s.name << ": " << points.size() << " writing calls, " << runs
            << " runs; exit codes";
    for (const auto& [code, count] : exits) figures << " " << code << "x" << count;
    std::printf("%s\n", figures.str().c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultWalk, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::testing
