#include <crypt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/password_hash.h"
#include "tests/support/run_program.h"
#include "tests/support/settings_file.h"

namespace pw::shell {
namespace {

TEST(PasswordHash, OnlyTheSameBytesMatch) {
  const std::optional<std::string> stored = platform::HashPassword("secret");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->rfind("$y$", 0), 0u) << *stored;
  EXPECT_EQ(stored->find("secret"), std::string::npos);
  EXPECT_NE(*platform::HashPassword("secret"), *stored) << "every hash has its own salt";
  EXPECT_TRUE(platform::PasswordMatches(*stored, "secret"));
  for (const char* wrong : {"", "Secret", "secre", "secret\r", "secret\b"})
    EXPECT_FALSE(platform::PasswordMatches(*stored, wrong)) << wrong;

  // Clicks and extended keys put 255 and 0 into a password; they are kept.
  const std::string odd("a\0\xff", 3);
  const std::string odd_stored = *platform::HashPassword(odd);
  EXPECT_TRUE(platform::PasswordMatches(odd_stored, odd));
  EXPECT_FALSE(platform::PasswordMatches(odd_stored, "a"));
  EXPECT_FALSE(platform::PasswordMatches(odd_stored, std::string("a\0", 2)));

  // A stored form that is no hash never lets anyone in.
  for (const char* bad : {"secret", "", "$", "$y$", "*0", "$1$"})
    EXPECT_FALSE(platform::PasswordMatches(bad, "secret")) << bad;
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char two[3];
  for (const char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    text += two;
  }
  return text;
}

std::string Crypt(const char* prefix, unsigned long cost, const std::string& typed) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn(prefix, cost, nullptr, 0, setting, sizeof setting) == nullptr) return "";
  crypt_data data{};
  const char* hash = crypt_rn(Hex(typed).c_str(), setting, &data, sizeof data);
  return hash != nullptr ? hash : "";
}

TEST(PasswordHash, OnlyMethodsThatReadEveryByteWithinACostBoundAreAccepted) {
  const std::string long_one = std::string(36, 'a') + "b";
  const std::string other = std::string(36, 'a') + "c";
  // bcrypt reads 72 bytes of the hex text: the 37th character would not count.
  const std::string bcrypt = Crypt("$2b$", 4, long_one);
  ASSERT_FALSE(bcrypt.empty());
  EXPECT_FALSE(platform::PasswordMatches(bcrypt, long_one));
  EXPECT_FALSE(platform::PasswordMatches(bcrypt, other));
  EXPECT_FALSE(platform::PasswordMatches(Crypt("$1$", 0, "secret"), "secret"));
  for (const auto& [prefix, cost] :
       std::vector<std::pair<const char*, unsigned long>>{{"$y$", 5}, {"$6$", 0}, {"$5$", 1000}}) {
    const std::string stored = Crypt(prefix, cost, long_one);
    EXPECT_TRUE(platform::PasswordMatches(stored, long_one)) << stored;
    EXPECT_FALSE(platform::PasswordMatches(stored, other)) << stored;
  }
  // Costs that would hold up the start for minutes or hours never match; they are not tried.
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  ASSERT_NE(crypt_gensalt_rn("$y$", 11, nullptr, 0, setting, sizeof setting), nullptr);
  const std::string fake = "$" + std::string(43, 'A');
  for (const std::string& costly :
       {std::string(setting) + fake, "$6$rounds=999999999$saltsalt" + fake,
        "$5$rounds=1000001$saltsalt" + fake})
    EXPECT_FALSE(platform::PasswordMatches(costly, "secret")) << costly;
}

TEST(PasswordHash, TheReadmeRecipeKeepsRepeatedBytes) {
  // od folds repeated lines into "*" unless told -v.
  const std::string password = std::string(40, 'x');
  FILE* p = popen(("printf '" + password + "' | od -An -v -tx1 | tr -d ' \\n'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  const size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), Hex(password));
  const std::string readme = testing::ReadFile(std::string(PW_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("od -An -v -tx1"), std::string::npos);
}

class PasswordRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(PW_SOURCE_DIR) + "/data/HELP.DAT", dir.File("HELP.DAT"));
    testing::WriteFile(dir.File("PWPLUS.CFG"),
                       testing::SettingsText({{3, *platform::HashPassword("secret")}}));
  }
  testing::ProgramRun Run(const std::string& script) {
    testing::WriteFile(dir.File("script.txt"), script);
    return testing::RunIn(dir.path().string(), planwick.path(),
                          {{"PLANWICK_VIDEO", "headless"},
                           {"PLANWICK_SCRIPT", "script.txt"},
                           {"PLANWICK_CLOCK", "2026-12-16T09:41:30"},
                           {"PLANWICK_TEXTLOG", "text.log"}});
  }
  testing::TempDir dir;
  // Without Pwfile beside it, whose messages would come before the password.
  testing::LoneProgram planwick{std::string(PW_BUILD_DIR) + "/bin/planwick"};
};

TEST_F(PasswordRun, TheRightPasswordLetsTheUserInAndAnythingElseEndsPlanwick) {
  struct Case {
    const char* script;
    bool admitted;  // then planwick waits in its main loop until the script runs out
  };
  const Case cases[] = {
      {"type secret\nkey Enter\n", true},
      {"type secrex\nkey Backspace\ntype t\nkey Enter\n", false},
      {"key Enter\n", false},
      {"type secre\nkey Enter\n", false},
      // The mouse is reset only after the password, so a click is no event yet.
      {"type secret\nclick 300 200\nkey Enter\n", true},
      {"type secret\nkey F1\nkey Enter\n", false},
      {"type SECRET\nkey Enter\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir.File("text.log"));
    const testing::ProgramRun run = Run(c.script);
    EXPECT_EQ(run.exit_code, c.admitted ? 99 : 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string log = testing::ReadFile(dir.File("text.log"));
    EXPECT_NE(log.find("text 166 155 0  PASSWORD :\n"), std::string::npos) << log;
  }
  const std::string log = testing::ReadFile(dir.File("text.log"));
  // One star a typed character, ten pixels apart: "SECRET" drew six of them.
  EXPECT_NE(log.find("text 310 155 0 *\n"), std::string::npos);
  EXPECT_EQ(log.find("text 320 155 0 *\n"), std::string::npos);
}

}  // namespace
}  // namespace pw::shell
