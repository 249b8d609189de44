// Label files as the labeler keeps them: Save and Get, the list of files, the names a user can
// type, and label files that are not what the labeler writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/labeler/labeler_run.h"

namespace pw::labeler {
namespace {

namespace fs = std::filesystem;

const std::string kMakeLabel = "text 120 75 4 Change Label Parameters [Y/N] ?";
const std::string kTitle = "text 250 4 0   [LABELER]";

// The texts drawn after `marker`, in order.
std::vector<std::string> TextsAfter(const std::string& log, const std::string& marker,
                                    const std::string& prefix) {
  std::vector<std::string> found;
  size_t at = log.find(marker);
  if (at == std::string::npos) return found;
  while ((at = log.find("\n" + prefix, at)) != std::string::npos) {
    const size_t end = log.find('\n', at + 1);
    found.push_back(log.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

TEST_F(LabelerRun, SaveAndGetKeepEveryTextTrailingBlanksIncluded) {
  const std::string script =
      "key m\nkey y\nkey Backspace\ntype 3\nkey Enter\nkey Enter\nkey Enter\n"
      "type John Smith  \nkey Enter\ntype   12 Elm St \nkey Enter\ntype Springfield\nkey Enter\n"
      "key n\nkey s\nkey s\ntype abcd\nkey Enter\nkey Esc\n";
  testing::ProgramRun run = Run(script);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string saved =
      "3\r\n0\r\n0\r\nJohn Smith  \r\n  12 Elm St \r\nSpringfield\r\n\r\n\r\n";
  EXPECT_EQ(testing::ReadFile(data.File("abcd.LBL")), saved);
  EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "abcd.LBL"}));

  // A fresh start, the name typed in another case, and three copies printed.
  run =
      Run("key s\nkey g\ntype ABCD\nkey Enter\nkey y\nkey Enter\nkey Enter\nkey Backspace\ntype 1\n"
          "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey y\nkey s\nkey s\ntype ABCD\nkey Enter\n"
          "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Has(Log(), "text 112 160 0 John Smith  "));
  EXPECT_EQ(Printed(), "John Smith  \n  12 Elm St \nSpringfield\n");
  // Saved again into the file that was there, under its own spelling.
  EXPECT_EQ(testing::ReadFile(data.File("abcd.LBL")),
            "3\r\n0\r\n1\r\nJohn Smith  \r\n  12 Elm St \r\nSpringfield\r\n\r\n\r\n");
  EXPECT_FALSE(fs::exists(data.File("ABCD.LBL.new")));
  EXPECT_EQ(Entries(data.path()),
            (std::vector<std::string>{"HELP.DAT", "abcd.LBL", "printer.txt"}));
}

TEST_F(LabelerRun, ANameTypedWithItsExtensionGetsASecondOne) {
  testing::WriteFile(data.File("ABCD.LBL"), LabelText({"1", "0", "1", "x"}));
  testing::ProgramRun run = Run("key s\nkey g\ntype ABCD.LBL\nkey Enter\n");
  EXPECT_EQ(run.exit_code, 99);
  std::string log = Log();
  EXPECT_EQ(log.find(kMakeLabel), std::string::npos) << "ABCD.LBL.LBL does not open";
  EXPECT_NE(log.find(kTitle, log.find("GET LABEL FILENAME")), std::string::npos);

  run = Run("key s\nkey s\ntype ABCD.LBL\nkey Enter\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(testing::ReadFile(data.File("ABCD.LBL.LBL")),
            LabelText({"0", "0", "0", "", "", "", "", ""}));
  EXPECT_EQ(testing::ReadFile(data.File("ABCD.LBL")), LabelText({"1", "0", "1", "x"}));
}

TEST_F(LabelerRun, TheListShowsTheFirst24LabelFilesInNameOrderInThreeColumns) {
  // 25 label files written in a scrambled order, their extensions in any case.
  for (int i = 24; i >= 0; --i) {
    const int n = (i * 7) % 25;
    char name[16];
    std::snprintf(name, sizeof name, "L%02d.%s", n, n % 2 == 0 ? "LBL" : "lbl");
    testing::WriteFile(data.File(name), LabelText({"1", "0", "0", "label " + std::to_string(n)}));
  }
  // Not label files: a folder, a link to it, other extensions, a name that is only the
  // extension.
  fs::create_directory(data.File("A.LBL"));
  fs::create_symlink("A.LBL", data.File("B.LBL"));
  testing::WriteFile(data.File("C.LBX"), "");
  testing::WriteFile(data.File("DLBL"), "");
  testing::WriteFile(data.File(".LBL"), "");

  const testing::ProgramRun run = Run("key s\nkey g\ntype l24\nkey Enter\nkey n\nkey n\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = Log();
  std::vector<std::string> expected;
  for (int n = 0; n < 24; ++n) {
    char line[64];
    std::snprintf(line, sizeof line, "text %d %d 0 L%02d", 120 + 130 * (n / 8), 135 + 10 * (n % 8),
                  n);
    expected.push_back(line);
  }
  std::vector<std::string> listed = TextsAfter(log, "GET LABEL FILENAME", "text ");
  listed.resize(std::min<size_t>(listed.size(), 24));
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(log.find(" 0 L24\n"), std::string::npos);
  // The 25th still opens when its name is typed.
  EXPECT_TRUE(Has(log, "text 112 160 0 label 24"));
}

TEST_F(LabelerRun, AThousandLabelFilesListTwentyFour) {
  for (int n = 0; n < 1000; ++n)
    testing::WriteFile(data.File("F" + std::to_string(n) + ".LBL"), "");
  const testing::ProgramRun run = Run("key s\nkey g\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> listed = TextsAfter(Log(), "GET LABEL FILENAME", "text ");
  ASSERT_GE(listed.size(), 25u);
  EXPECT_EQ(listed[0], "text 120 135 0 F0");
  EXPECT_EQ(listed[1], "text 120 145 0 F1");
  EXPECT_EQ(listed[2], "text 120 155 0 F10");
  EXPECT_EQ(listed[23], "text 380 205 0 F119");
  EXPECT_EQ(listed[24].rfind("text 610 4 0 ESC", 0), 0u) << "the labeler screen came next";
}

TEST_F(LabelerRun, TypedNamesNeverLeaveTheFolder) {
  // The labeler runs in work/, beside a label file and with a folder it must not reach.
  const std::string work = data.File("work");
  fs::create_directory(work);
  fs::create_directory(work + "/sub");
  fs::copy_file(data.File("HELP.DAT"), work + "/HELP.DAT");
  const std::string secret = LabelText({"1", "0", "1", "secret"});
  testing::WriteFile(data.File("SECRET.LBL"), secret);
  // A link that leads to no label file.
  fs::create_symlink("sub", work + "/LINK.LBL");
  const std::vector<std::string> work_before = Entries(work);

  // What goes into the name field, as script lines.
  const std::string typed_names[] = {
      "type ../SECRET",
      "type sub/x",
      "type " + data.File("ABS"),  // a path from the root, to beside the work folder
      "type .",
      "type ..",
      "# nothing",
      "type X\nkey F2\ntype Y",  // F2 types the character 0
      "type LINK",
  };
  std::string script;
  for (const std::string& typed : typed_names) {
    for (const char* command : {"g", "s"})
      script += std::string("key s\nkey ") + command + "\n" + typed + "\nkey Enter\n";
  }
  const testing::ProgramRun run = Run(script + "key Esc\n", {}, work);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = testing::ReadFile(work + "/text.log");
  EXPECT_EQ(log.find(kMakeLabel), std::string::npos) << "nothing was opened";
  EXPECT_EQ(log.find("secret"), std::string::npos);
  // Each name went back to the labeler screen, and the next one reached its box.
  size_t boxes = 0;
  for (size_t at = 0; (at = log.find(" LABEL FILENAME : \n", at)) != std::string::npos; ++at)
    ++boxes;
  EXPECT_EQ(boxes, 2 * std::size(typed_names));

  EXPECT_EQ(testing::ReadFile(data.File("SECRET.LBL")), secret);
  EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "SECRET.LBL", "work"}));
  EXPECT_EQ(Entries(work), work_before);
  EXPECT_TRUE(fs::is_empty(work + "/sub"));
  EXPECT_TRUE(fs::is_symlink(work + "/LINK.LBL"));
}

// The user's own link to the user's own label file elsewhere is that file: Get shows its
// design and Save writes it there, keeping the link.
TEST_F(LabelerRun, TheUsersLinkIsTheLabelFileItLeadsTo) {
  const std::string work = data.File("work");
  fs::create_directory(work);
  fs::copy_file(data.File("HELP.DAT"), work + "/HELP.DAT");
  testing::WriteFile(data.File("KEPT.LBL"), LabelText({"1", "0", "1", "kept"}));
  fs::create_symlink("../KEPT.LBL", work + "/LINK.LBL");
  const testing::ProgramRun run =
      Run("key s\nkey g\ntype LINK\nkey Enter\nkey y\nkey Enter\nkey Enter\nkey Backspace\ntype 2\n"
          "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey n\nkey s\nkey s\ntype link\nkey Enter\n"
          "key Esc\n",
          {}, work);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Has(testing::ReadFile(work + "/text.log"), "text 112 160 0 kept"));
  EXPECT_EQ(testing::ReadFile(data.File("KEPT.LBL")),
            LabelText({"1", "0", "2", "kept", "", "", "", ""}));
  EXPECT_TRUE(fs::is_symlink(work + "/LINK.LBL"));
}

TEST_F(LabelerRun, LabelFilesNotAsTheLabelerWritesThemStillLoad) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* first_line;  // label line 1 as Make Label shows it
    std::string printed;     // with the copies the file asks for
  };
  const std::string long_line(10000, 'x');
  const Case cases[] = {
      {"short", "5\r\n0\r\n2\r\nOnly\r\n", "Only", "Only\n\n\n\n\nOnly\n\n\n\n\n"},
      {"long lines", "1\r\n0\r\n1\r\n" + long_line + "\r\nB\r\n", nullptr,
       std::string(255, 'x') + "\n"},
      {"LF only", "2\n0\n1\nA\nB\n", "A", "A\nB\n"},
      {"a lone CR", "1\r0\r1\rA\r", "A", "A\n"},
      {"binary", std::string("1\r\n0\r\n1\r\n\x01\xff\x00z\r\n", 15), nullptr,
       std::string("\x01\xc2\xa0\x00z\n", 6)},
      {"Ctrl-Z ends it",
       "1\r\n0\r\n1\r\nA\x1a"
       "B\r\n",
       "A", "A\n"},
      {"no line end", "1\r\n0\r\n1\r\nlast", "last", "last\n"},
      {"no line ends at all", "5", "", ""},
      {"empty", "", "", ""},
      {"more than eight lines", "1\r\n0\r\n1\r\nA\r\n\r\n\r\n\r\n\r\nextra\r\n", "A", "A\n"},
  };
  // One run: each file got and printed, a snapshot, and a label of its own between the jobs.
  testing::WriteFile(data.File("SEP.LBL"), LabelText({"1", "0", "1", "----"}));
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "ODD" + std::to_string(i);
    testing::WriteFile(data.File(name + ".LBL"), cases[i].bytes);
    script += GetAndPrint(name) + "snap step.png\n" + GetAndPrint("SEP");
  }
  const testing::ProgramRun run = Run(script + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> steps = StepsOf(Log());
  ASSERT_EQ(steps.size(), std::size(cases) + 1);
  std::vector<std::string> jobs(1);
  for (const char c : Printed()) {
    jobs.back() += c;
    if (jobs.back().ends_with("----\n")) {
      jobs.back().resize(jobs.back().size() - 5);
      jobs.emplace_back();
    }
  }
  ASSERT_EQ(jobs.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Has(steps[i], kMakeLabel));
    if (c.first_line != nullptr) {
      EXPECT_TRUE(Has(steps[i], std::string("text 112 160 0 ") + c.first_line));
    }
    EXPECT_EQ(jobs[i], c.printed);
  }
}

TEST_F(LabelerRun, AFolderOrPipeOfALabelNameIsNoLabelFile) {
  fs::create_directory(data.File("X.LBL"));
  mkfifo(data.File("P.LBL").c_str(), 0644);
  std::string script;
  for (const char* name : {"X", "P"}) {
    for (const char* command : {"g", "s"})
      script += std::string("key s\nkey ") + command + "\ntype " + name + "\nkey Enter\n";
  }
  const testing::ProgramRun run = Run(script + "key Esc\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Log().find(kMakeLabel), std::string::npos);
  EXPECT_TRUE(fs::is_directory(data.File("X.LBL")));
  EXPECT_TRUE(fs::is_empty(data.File("X.LBL")));
  EXPECT_TRUE(fs::is_fifo(data.File("P.LBL")));
  EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "P.LBL", "X.LBL"}));
}

TEST_F(LabelerRun, ASaveThatFailsAtAnyStepLeavesTheLabelFileOldOrNew) {
  const std::string old = LabelText({"1", "0", "1", "old"});
  const std::string fresh = LabelText({"0", "0", "0", "", "", "", "", ""});
  auto save = [&](const std::string& name, int n) {
    testing::WriteFile(data.File("OLD.LBL"), old);
    fs::remove(data.File("NEW.LBL"));
    return Run("key s\nkey s\ntype " + name + "\nkey Enter\nkey Esc\n",
               {{"PLANWICK_FAULT", "labeler:" + std::to_string(n) + ":ENOSPC"}});
  };
  // Each writing call of the save over an old file fails in turn, until the save goes through.
  bool saved = false;
  for (int n = 1; n < 30 && !saved; ++n) {
    SCOPED_TRACE(n);
    const testing::ProgramRun run = save("OLD", n);
    saved = run.err.find("fault injected") == std::string::npos;
    const std::string now = testing::ReadFile(data.File("OLD.LBL"));
    if (saved) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(now, fresh);
    } else if (run.exit_code == 0) {
      // The test that the file can be had failed: back to the screen without a word.
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(now, old);
    } else {
      EXPECT_EQ(run.exit_code, 101);
      EXPECT_NE(run.out.find("Runtime error 101"), std::string::npos);
      EXPECT_TRUE(now == old || now == fresh) << now;
    }
    EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "OLD.LBL"}));
  }
  EXPECT_TRUE(saved);

  // A new name whose creation fails, or whose writing fails after the test made it: no file.
  for (const int n : {1, 3}) {
    SCOPED_TRACE(n);
    const testing::ProgramRun run = save("NEW", n);
    EXPECT_NE(run.err.find("fault injected"), std::string::npos);
    EXPECT_EQ(run.exit_code, n == 1 ? 0 : 101);
    EXPECT_EQ(Entries(data.path()), (std::vector<std::string>{"HELP.DAT", "OLD.LBL"}));
  }
}

}  // namespace
}  // namespace pw::labeler
