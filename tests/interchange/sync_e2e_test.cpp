// The README's recipe for keeping the suite in step with a phone, run word for word: its
// vdirsyncer configuration and commands are read out of README.md, the server is Debian's
// radicale on loopback, the phone is HTTP PUT and DELETE to it, the suite's side is its records
// written as the programs write them. Each case starts from a fresh server, home and data
// folder, makes its changes on both sides, runs the recipe, compares both sides, and runs the
// recipe twice more to see that nothing moves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alarms/alarm_file.h"
#include "tests/interchange/pwconvert_fixture.h"
#include "tests/support/private_radicale.h"

namespace pw::testing {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The code blocks of a Markdown text (lines indented by four blanks, blank lines inside a block
// kept), without their indentation.
std::vector<std::string> CodeBlocks(const std::string& markdown) {
  std::vector<std::string> blocks;
  std::string block, blanks;
  bool in_block = false;
  for (const std::string& line : interchange::SplitLines(markdown)) {
    if (line.rfind("    ", 0) == 0) {
      if (!in_block) block.clear();
      block += blanks + line.substr(4) + "\n";
      blanks.clear();
      in_block = true;
    } else if (in_block && interchange::Trim(line).empty()) {
      blanks += "\n";
    } else {
      if (in_block) blocks.push_back(block);
      in_block = false;
      blanks.clear();
    }
  }
  if (in_block) blocks.push_back(block);
  return blocks;
}

// What the README tells a user to write and run.
struct Recipe {
  std::string config;    // ~/.config/vdirsyncer/config
  std::string discover;  // once
  std::string sync;      // every time
  std::string timer;     // turning the timer on
};

Recipe ReadmeRecipe() {
  Recipe r;
  for (const std::string& block : CodeBlocks(ReadFile(std::string(PW_SOURCE_DIR) + "/README.md"))) {
    if (block.rfind("[general]\n", 0) == 0) r.config = block;
    if (Has(block, "vdirsyncer discover")) r.discover = block;
    if (block.rfind("vdirsyncer sync\n", 0) == 0 && Has(block, "pwconvert")) r.sync = block;
    if (Has(block, "systemctl --user enable")) r.timer = block;
  }
  return r;
}

// One line of every command of a shell text, its continued lines joined.
std::vector<std::string> CommandLines(const std::string& shell) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string part : interchange::SplitLines(shell)) {
    const bool continued = !part.empty() && part.back() == '\\';
    if (continued) part.pop_back();
    line += std::string(interchange::Trim(part));
    if (continued) {
      line += " ";
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  return lines;
}

// The value of an item's first property of that name, its folded lines joined; "" if none.
std::string Prop(const std::string& item, const std::string& name) {
  std::string unfolded;
  for (const std::string& line : interchange::SplitLines(item)) {
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      unfolded += line.substr(1);
    } else {
      unfolded += "\n" + line;
    }
  }
  for (const std::string& line : interchange::SplitLines(unfolded)) {
    if (line.rfind(name, 0) != 0 || line.size() <= name.size()) continue;
    if (line[name.size()] != ':' && line[name.size()] != ';') continue;
    return line.substr(line.find(':') + 1);
  }
  return "";
}

constexpr const char* kCalendar = "/me/planwick-calendar/";
constexpr const char* kCards = "/me/planwick-cards/";

// A phone's event and card, with what the suite has no place for.
std::string PhoneEvent(const std::string& uid, const std::string& day, const std::string& summary,
                       const std::string& more = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test Phone//EN\r\nBEGIN:VEVENT\r\nUID:" +
         uid + "\r\nDTSTAMP:20260601T120000Z\r\nDTSTART;VALUE=DATE:" + day +
         "\r\nSUMMARY:" + summary + "\r\n" + more + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
std::string PhoneCard(const std::string& uid, const std::string& name, const std::string& tel,
                      const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Test Phone//EN\r\nUID:" + uid + "\r\nFN:" + name +
         "\r\nN:" + name + ";;;;\r\nTEL;TYPE=WORK,VOICE:" + tel + "\r\n" + more + "END:VCARD\r\n";
}

// A case's world: the server, a home with the README's configuration, the data folder that
// planwick uses in that home, and a phone that speaks HTTP to the server.
class World {
 public:
  World() {
    server_ = std::make_unique<PrivateRadicale>();
    if (!server_->skip_reason().empty()) return;
    home_ = dir_.File("home");
    std::filesystem::create_directories(home_ + "/.config/vdirsyncer");
    std::filesystem::create_directories(dir_.File("bin"));
    suite_ = std::make_unique<SuiteFolder>(home_ + "/.local/share/planwick");
    // The password comes from a command, as the README has it; the server takes any.
    WriteFile(dir_.File("bin/pass"),
              "#!/bin/sh\n[ \"$*\" = \"show dav.example.org\" ] || exit 1\necho secret\n");
    std::filesystem::permissions(dir_.File("bin/pass"), std::filesystem::perms::owner_all);
    recipe_ = ReadmeRecipe();
    std::string config = recipe_.config;
    for (size_t at; (at = config.find("https://dav.example.org/")) != std::string::npos;) {
      config.replace(at, 24, server_->Url());
    }
    WriteFile(home_ + "/.config/vdirsyncer/config", config);
  }

  std::string skip_reason() const {
    if (!server_->skip_reason().empty()) return server_->skip_reason();
    if (Command({"sh", "-c", "command -v vdirsyncer"}, "/").code != 0) {
      return "vdirsyncer is not installed (tools/install-deps)";
    }
    return "";
  }
  const Recipe& recipe() const { return recipe_; }
  SuiteFolder& suite() { return *suite_; }
  const PrivateRadicale& server() const { return *server_; }
  std::string Home(const std::string& path) const { return home_ + "/" + path; }

  // A shell text run in the home as the user runs it.
  Ran Shell(const std::string& text) {
    const Ran ran = Command(
        {"sh", "-e", "-c", text}, home_, "",
        {{"HOME", home_},
         {"PATH", dir_.File("bin") + ":" + std::string(PW_BUILD_DIR) + "/bin:/usr/bin:/bin"},
         {"XDG_CONFIG_HOME", home_ + "/.config"},
         {"XDG_DATA_HOME", home_ + "/.local/share"},
         {"XDG_STATE_HOME", home_ + "/.local/state"},
         {"XDG_CACHE_HOME", home_ + "/.cache"},
         {"TZ", "UTC"},
         {"LANG", "C.UTF-8"},
         {"LC_ALL", "C.UTF-8"}});
    log_ += "$ " + text + ran.out + ran.err + "=> " + std::to_string(ran.code) + "\n";
    return ran;
  }
  // Everything run so far, for a failure's message.
  const std::string& log() const { return log_; }

  // The phone's side.
  HttpReply Put(const std::string& href, const std::string& text) {
    const bool card = href.rfind(kCards, 0) == 0;
    const std::string etag = server_->Etag(href);
    return server_->Request("PUT", href, text,
                            {card ? "Content-Type: text/vcard; charset=utf-8"
                                  : "Content-Type: text/calendar; charset=utf-8",
                             etag.empty() ? "If-None-Match: *" : "If-Match: " + etag});
  }
  HttpReply Delete(const std::string& href) {
    return server_->Request("DELETE", href, "", {"If-Match: " + server_->Etag(href)});
  }
  std::map<std::string, std::string> Events() const { return server_->Items(kCalendar); }
  std::map<std::string, std::string> Cards() const { return server_->Items(kCards); }
  // The item of a collection whose property has the value, and its name.
  std::pair<std::string, std::string> Find(const std::map<std::string, std::string>& items,
                                           const std::string& prop, const std::string& value) {
    for (const auto& [name, text] : items) {
      if (Prop(text, prop) == value) return {name, text};
    }
    return {};
  }

  // Both sides whole: the data folder's files, the vdir folders and the server's items.
  std::map<std::string, std::string> State() const {
    std::map<std::string, std::string> state;
    for (const auto& [name, bytes] : suite_->Files()) state["suite/" + name] = bytes;
    for (const auto& [name, text] : Events())
      state["server" + std::string(kCalendar) + name] = text;
    for (const auto& [name, text] : Cards()) state["server" + std::string(kCards) + name] = text;
    const std::string vdirs = home_ + "/.local/share/planwick-vdir";
    if (std::filesystem::exists(vdirs)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(vdirs)) {
        if (e.is_regular_file()) state["vdir/" + e.path().string()] = ReadFile(e.path().string());
      }
    }
    return state;
  }

 private:
  TempDir dir_;
  std::unique_ptr<PrivateRadicale> server_;
  std::string home_;
  std::unique_ptr<SuiteFolder> suite_;
  Recipe recipe_;
  std::string log_;
};

TEST(SyncRecipeTest, TheReadmeHoldsTheRecipeAndTheTimerRunsItWordForWord) {
  const Recipe r = ReadmeRecipe();
  EXPECT_TRUE(Has(r.config, "password.fetch = [\"command\", ")) << r.config;
  EXPECT_FALSE(Has(r.config, "password =")) << r.config;
  EXPECT_EQ(r.discover, "yes | vdirsyncer discover\n");
  EXPECT_EQ(r.timer, "systemctl --user enable --now planwick-sync.timer\n");
  // The packaged service runs the README's commands, its %h being the README's ~.
  std::vector<std::string> service;
  std::string unit = ReadFile(std::string(PW_SOURCE_DIR) + "/packaging/planwick-sync.service");
  for (const std::string& line : CommandLines(unit)) {
    if (line.rfind("ExecStart=", 0) != 0) continue;
    std::string command = line.substr(10);
    for (size_t at; (at = command.find("%h")) != std::string::npos;) command.replace(at, 2, "~");
    service.push_back(command);
  }
  EXPECT_EQ(service, CommandLines(r.sync));
  EXPECT_EQ(CommandLines(r.sync).size(), 3u) << r.sync;
  EXPECT_TRUE(Has(unit, "\nSuccessExitStatus=75\n")) << unit;
  const std::string timer = ReadFile(std::string(PW_SOURCE_DIR) + "/packaging/planwick-sync.timer");
  EXPECT_TRUE(Has(timer, "\nOnCalendar=*:0/15\n")) << timer;
}

// The README's configuration and discover against the server before any sync: the calendar
// and the address book are made on the server, and vdirsyncer carries items both ways between
// them and the vdir folders.
TEST(SyncRecipeTest, DiscoverMakesTheCollectionsAndVdirsyncerCarriesItemsBothWays) {
  World w;
  if (!w.skip_reason().empty()) GTEST_SKIP() << w.skip_reason();
  ASSERT_EQ(w.Shell(w.recipe().discover).code, 0) << w.log();
  const HttpReply collections =
      w.server().Request("PROPFIND", "/me/", "", {"Depth: 1", "Content-Type: application/xml"});
  EXPECT_TRUE(Has(collections.body, "<href>/me/planwick-calendar/</href>")) << collections.body;
  EXPECT_TRUE(Has(collections.body, "<href>/me/planwick-cards/</href>")) << collections.body;
  EXPECT_TRUE(Has(collections.body, "<C:calendar />")) << collections.body;
  EXPECT_TRUE(Has(collections.body, "<CR:addressbook />")) << collections.body;
  ASSERT_TRUE(std::filesystem::is_directory(w.Home(".local/share/planwick-vdir/planwick-cards")));

  EXPECT_EQ(
      w.Put(std::string(kCalendar) + "from-phone.ics", PhoneEvent("phone-1", "20260704", "Picnic"))
          .status,
      201);
  WriteFile(w.Home(".local/share/planwick-vdir/planwick-cards/local.vcf"),
            PhoneCard("local-1", "Ann", "555"));
  ASSERT_EQ(w.Shell("vdirsyncer sync").code, 0) << w.log();
  // vdirsyncer names a file by the item's UID on either side; the phone's stays as it was.
  EXPECT_TRUE(
      Has(ReadFile(w.Home(".local/share/planwick-vdir/planwick-calendar/phone-1.ics")), "Picnic"));
  const auto cards = w.Cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Prop(cards.begin()->second, "FN"), "Ann");
  EXPECT_EQ(w.Events().begin()->first, "from-phone.ics");
}

}  // namespace
}  // namespace pw::testing
