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
  // The manual page gives the same recipe.
  std::string man = ReadFile(std::string(PW_SOURCE_DIR) + "/packaging/man/pwconvert.1");
  for (const auto& [from, to] : {std::pair{"\\-", "-"}, std::pair{"\\e", "\\"}}) {
    for (size_t at; (at = man.find(from)) != std::string::npos;) man.replace(at, 2, to);
  }
  const size_t begin = man.find(".EX\nvdirsyncer sync\n");
  ASSERT_NE(begin, std::string::npos) << man;
  EXPECT_EQ(CommandLines(man.substr(begin + 4, man.find(".EE", begin) - begin - 4)),
            CommandLines(r.sync));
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

// The suite's records found and changed as its programs do.
std::vector<Lines> CardTexts(const SuiteFolder& suite) {
  std::vector<Lines> cards;
  platform::RecordFile f(phonebook::PhoneRecord::kSize);
  f.Open(suite.File("HBPHONE.dat"));
  const int32_t count = f.Count().value_or(0);
  for (int32_t n = 0; n < count; ++n) {
    std::array<uint8_t, phonebook::PhoneRecord::kSize> bytes{};
    f.Read(n, bytes);
    phonebook::PhoneRecord card;
    card.FromBytes(bytes);
    Lines texts;
    for (int i = 0; i < phonebook::PhoneRecord::kFields; ++i) texts.emplace_back(card.Text(i));
    cards.push_back(card.IsBlank() ? Lines{} : texts);
  }
  f.Close();
  return cards;
}
// The record of the first card that has a field `text`; -1 when none has.
int32_t CardWith(const SuiteFolder& suite, const std::string& text) {
  const std::vector<Lines> cards = CardTexts(suite);
  for (size_t n = 0; n < cards.size(); ++n) {
    for (const std::string& field : cards[n]) {
      if (field == text) return static_cast<int32_t>(n);
    }
  }
  return -1;
}
// A card's field changed from one text to another, in its own record, as Update writes it.
void EditCard(SuiteFolder& suite, const std::string& from, const std::string& to) {
  const int32_t n = CardWith(suite, from);
  ASSERT_GE(n, 0) << from;
  Lines texts = CardTexts(suite)[static_cast<size_t>(n)];
  for (std::string& field : texts) {
    if (field == from) field = to;
  }
  suite.Card(n, texts);
}
// A record after the last of HAPPOINT.DAT, where the day note editor puts a new note when no
// record is free.
int32_t NewNoteRecord(const SuiteFolder& suite) {
  return static_cast<int32_t>(suite.NoteKeys().size());
}
// Whether some card holds every one of the texts.
bool HasCard(const SuiteFolder& suite, const Lines& texts) {
  for (const std::string& card : suite.Cards()) {
    bool all = true;
    for (const std::string& t : texts)
      all &= Has(card, "|" + t + "|") || card.rfind(t + "|", 0) == 0;
    if (all) return true;
  }
  return false;
}

// The phone's change of an item: `from` replaced by `to` in the item that holds `from`.
void PhoneEdit(World& w, const char* collection, const std::string& from, const std::string& to) {
  for (const auto& [name, text] : w.server().Items(collection)) {
    if (!Has(text, from)) continue;
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    EXPECT_EQ(w.Put(collection + name, changed).status / 100, 2) << name;
    return;
  }
  ADD_FAILURE() << "no item on the server holds " << from;
}
void PhoneDelete(World& w, const char* collection, const std::string& holding) {
  for (const auto& [name, text] : w.server().Items(collection)) {
    if (!Has(text, holding)) continue;
    EXPECT_EQ(w.Delete(collection + name).status / 100, 2) << name;
    return;
  }
  ADD_FAILURE() << "no item on the server holds " << holding;
}
// The items of a collection that hold the text.
int Count(const std::map<std::string, std::string>& items, const std::string& text) {
  int n = 0;
  for (const auto& [name, item] : items) n += Has(item, text);
  return n;
}

// What every case starts from: two day notes and two cards made in the suite, an event and a
// card made on the phone.
void Base(World& w) {
  SuiteFolder& s = w.suite();
  s.Note(0, "7/4/26", {"Dentist at 9"});
  s.Note(1, "7/5/26", {"Gym"});
  s.Card(1, {"ACME", "Ann", "", "555-1234"});
  s.Card(2, {"Bolt", "Bob", "", "555-0000"});
  s.Card(3, {});
  EXPECT_EQ(
      w.Put(std::string(kCalendar) + "phone-picnic.ics",
            PhoneEvent("picnic-1@phone", "20260710", "Picnic", "DESCRIPTION:Bring a blanket\r\n"))
          .status,
      201);
  EXPECT_EQ(
      w.Put(std::string(kCards) + "phone-eve.vcf", PhoneCard("eve-1@phone", "Eve Adams", "555 1111",
                                                             "EMAIL;TYPE=HOME:eve@example.org\r\n"))
          .status,
      201);
}

struct SyncCase {
  const char* name;
  std::function<void(World&)> before;  // both sides before the first run of the recipe
  std::function<void(World&)> change;  // both sides between the first run and the second
  std::function<void(World&, const Ran&)> expect;  // both sides after the second run
};

const SyncCase kCases[] = {
    {"AChangeOnOneSideIsCarriedToTheOther", Base,
     [](World& w) {
       PhoneEdit(w, kCalendar, "SUMMARY:Dentist at 9", "SUMMARY:Dentist at 10");
       PhoneEdit(w, kCards, "555-0000", "555-0001");
       w.suite().Note(w.suite().NoteRecord("7/5/26"), "7/5/26", {"Gym at 6"});
       EditCard(w.suite(), "555 1111", "555 2222");
     },
     [](World& w, const Ran&) {
       const auto notes = w.suite().Notes();
       EXPECT_EQ(notes.at("7/4/26"), Lines{"Dentist at 10"});  // replaced, not added to
       EXPECT_EQ(notes.at("7/5/26"), Lines{"Gym at 6"});
       EXPECT_EQ(notes.at("7/10/26"), (Lines{"Picnic", "Bring a blanket"}));
       EXPECT_TRUE(HasCard(w.suite(), {"Bolt", "Bob", "555-0001"}));
       EXPECT_FALSE(HasCard(w.suite(), {"555-0000"}));
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 3u);
       EXPECT_EQ(Count(events, "SUMMARY:Gym at 6\r\n"), 1);
       EXPECT_EQ(Count(events, "SUMMARY:Gym\r\n"), 0);
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 3u);
       // The phone's card is changed under its own name and UID, its e-mail kept.
       const std::string eve = cards.count("phone-eve.vcf") ? cards.at("phone-eve.vcf") : "";
       EXPECT_TRUE(Has(eve, "555 2222")) << eve;
       EXPECT_EQ(Prop(eve, "UID"), "eve-1@phone");
       EXPECT_EQ(Prop(eve, "EMAIL"), "eve@example.org");
       EXPECT_EQ(Count(cards, "555 1111"), 0);
     }},
    {"ADeletionOnOneSideIsCarriedToTheOther", Base,
     [](World& w) {
       PhoneDelete(w, kCalendar, "SUMMARY:Dentist at 9");
       PhoneDelete(w, kCards, "555-0000");
       w.suite().Note(w.suite().NoteRecord("7/10/26"), "", {});  // Delete frees the record
       w.suite().Card(CardWith(w.suite(), "555 1111"), {});      // and blanks the card
     },
     [](World& w, const Ran&) {
       EXPECT_EQ(w.suite().Notes(), (std::map<std::string, Lines>{{"7/5/26", {"Gym"}}}));
       EXPECT_EQ(w.suite().Cards().size(), 1u);
       EXPECT_TRUE(HasCard(w.suite(), {"ACME", "Ann"}));
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 1u);
       EXPECT_EQ(Count(events, "SUMMARY:Gym"), 1);
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 1u);
       EXPECT_EQ(Count(cards, "555-1234"), 1);
     }},
    {"ANewItemOnOneSideIsMadeOnTheOtherOnce", Base,
     [](World& w) {
       EXPECT_EQ(w.Put(std::string(kCalendar) + "A1B2-C3.ics",
                       PhoneEvent("concert-7@phone", "20260720", "Concert",
                                  "DESCRIPTION:Row 4\\nSeats 7 and 8\r\n"))
                     .status,
                 201);
       EXPECT_EQ(
           w.Put(std::string(kCalendar) + "trip.ics",
                 PhoneEvent("trip@phone", "20260724", "Trip", "DTEND;VALUE=DATE:20260727\r\n"))
               .status,
           201);
       EXPECT_EQ(w.Put(std::string(kCards) + "Z9.vcf", PhoneCard("zed@phone", "Zed Zulu", "555 9"))
                     .status,
                 201);
       SuiteFolder& s = w.suite();
       s.Note(NewNoteRecord(s), "7/21/26", {"Dentist again", "bring the card"});
       s.Card(3, {"Corp", "Cid", "", "555-7777"});
       s.Reminder(0, "12/25 - Christmas", {"Tree"});
       alarms::AlarmTables t;
       t.AlarmTimes[0] = {9, 30};
       t.AlarmDates[0] = {7, 22, 26};
       t.AlarmNotes[0] = "CALL BANK";
       s.Alarms(t);
     },
     [](World& w, const Ran&) {
       const auto notes = w.suite().Notes();
       EXPECT_EQ(notes.at("7/20/26"), (Lines{"Concert", "Row 4", "Seats 7 and 8"}));
       EXPECT_EQ(notes.at("7/21/26"), (Lines{"Dentist again", "bring the card"}));
       EXPECT_EQ(notes.at("7/24/26"), (Lines{"Trip", "until 7/26/26"}));
       EXPECT_EQ(notes.size(), 6u);
       EXPECT_EQ(w.suite().Reminders().size(), 1u);
       EXPECT_EQ(w.suite().Cards().size(), 5u);
       EXPECT_TRUE(HasCard(w.suite(), {"Zed Zulu", "555 9"}));
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 8u);
       // The phone's event keeps its name and UID: it does not come back as a second copy.
       EXPECT_EQ(Count(events, "SUMMARY:Concert"), 1);
       ASSERT_TRUE(events.count("A1B2-C3.ics"));
       EXPECT_EQ(Prop(events.at("A1B2-C3.ics"), "UID"), "concert-7@phone");
       EXPECT_EQ(Count(events, "SUMMARY:Dentist again"), 1);
       EXPECT_EQ(Count(events, "SUMMARY:Christmas"), 1);
       EXPECT_EQ(Count(events, "SUMMARY:CALL BANK"), 1);
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 5u);
       EXPECT_EQ(Count(cards, "555-7777"), 1);
       EXPECT_EQ(Count(cards, "Zed Zulu"), 1);
       ASSERT_TRUE(cards.count("Z9.vcf"));
       EXPECT_EQ(Prop(cards.at("Z9.vcf"), "UID"), "zed@phone");
     }},
    {"AChangeOnBothSidesLosesNoTextAndIsNamed", Base,
     [](World& w) {
       w.suite().Note(w.suite().NoteRecord("7/4/26"), "7/4/26", {"Dentist at 9:30"});
       PhoneEdit(w, kCalendar, "SUMMARY:Dentist at 9", "SUMMARY:Dentist moved to 10");
       EditCard(w.suite(), "555 1111", "555 2222");
       PhoneEdit(w, kCards, "555 1111", "555 3333");
     },
     [](World& w, const Ran& ran) {
       EXPECT_TRUE(Has(ran.out + ran.err, "conflict")) << ran.out << ran.err;
       const Lines note = w.suite().Notes().at("7/4/26");
       ASSERT_FALSE(note.empty());
       EXPECT_EQ(note.front(), "Dentist at 9:30");
       EXPECT_NE(std::find(note.begin(), note.end(), "Dentist moved to 10"), note.end());
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 3u);
       EXPECT_EQ(Count(events, "Dentist moved to 10"), 1);
       EXPECT_EQ(Count(events, "SUMMARY:Dentist at 9:30"), 1);
       // The other version of the card is kept as a card of its own, on both sides.
       EXPECT_TRUE(HasCard(w.suite(), {"Eve Adams", "555 2222"}));
       EXPECT_TRUE(HasCard(w.suite(), {"Eve Adams", "555 3333"}));
       EXPECT_EQ(w.suite().Cards().size(), 4u);
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 4u);
       EXPECT_EQ(Count(cards, "555 2222"), 1);
       EXPECT_EQ(Count(cards, "555 3333"), 1);
     }},
    {"APhonesChangeWhileTheRecipeRunsLosesNoText", Base,
     [](World& w) {
       // The suite's change goes into the vdir; the phone changes the same items before the
       // last vdirsyncer sync sends it, which then meets a conflict and asks pwconvert merge.
       w.suite().Note(w.suite().NoteRecord("7/4/26"), "7/4/26", {"Dentist at 9:30"});
       EditCard(w.suite(), "555 1111", "555 2222");
       const std::vector<std::string> steps = CommandLines(w.recipe().sync);
       ASSERT_EQ(steps.size(), 3u);
       ASSERT_EQ(w.Shell(steps[0]).code, 0) << w.log();
       ASSERT_EQ(w.Shell(steps[1]).code, 0) << w.log();
       PhoneEdit(w, kCalendar, "SUMMARY:Dentist at 9", "SUMMARY:Dentist moved to 10");
       PhoneEdit(w, kCards, "555 1111", "555 3333");
       ASSERT_EQ(w.Shell(steps[2]).code, 0) << w.log();
     },
     [](World& w, const Ran&) {
       EXPECT_EQ(w.suite().Notes().at("7/4/26"), (Lines{"Dentist at 9:30", "Dentist moved to 10"}));
       EXPECT_TRUE(HasCard(w.suite(), {"Eve Adams", "555 2222", "555 3333"}));
       EXPECT_EQ(w.suite().Cards().size(), 3u);
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 3u);
       EXPECT_EQ(Count(events, "SUMMARY:Dentist at 9:30"), 1);
       EXPECT_EQ(Count(events, "Dentist moved to 10"), 1);
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 3u);
       const std::string eve = cards.count("phone-eve.vcf") ? cards.at("phone-eve.vcf") : "";
       EXPECT_TRUE(Has(eve, "555 2222")) << eve;
       EXPECT_EQ(Prop(eve, "NOTE"), "555 3333");
       EXPECT_EQ(Prop(eve, "EMAIL"), "eve@example.org");
     }},
    {"WhatTheSuiteCannotHoldIsKeptOnThePhone",
     [](World& w) {
       EXPECT_EQ(w.Put(std::string(kCalendar) + "party.ics",
                       PhoneEvent("party-1@phone", "20260801", "Party",
                                  "CATEGORIES:FAMILY\r\nATTENDEE;CN=Ann:mailto:ann@example.org\r\n"
                                  "X-PHONE-COLOUR:green\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                  "TRIGGER:-PT15M\r\nDESCRIPTION:Party\r\nEND:VALARM\r\n"))
                     .status,
                 201);
       EXPECT_EQ(w.Put(std::string(kCards) + "fay.vcf",
                       PhoneCard("fay-1@phone", "Fay Fox", "555 4444",
                                 "EMAIL;TYPE=WORK:fay@example.org\r\nBDAY:1990-02-03\r\n"
                                 "X-PHONE-RINGTONE:bells\r\n"))
                     .status,
                 201);
     },
     [](World& w) {
       w.suite().Note(w.suite().NoteRecord("8/1/26"), "8/1/26", {"Party at Ann's"});
       EditCard(w.suite(), "555 4444", "555 5555");
     },
     [](World& w, const Ran&) {
       const auto events = w.Events();
       ASSERT_EQ(events.size(), 1u);
       const std::string party = events.begin()->second;
       EXPECT_EQ(events.begin()->first, "party.ics");
       EXPECT_EQ(Prop(party, "SUMMARY"), "Party at Ann's");
       EXPECT_EQ(Prop(party, "UID"), "party-1@phone");
       for (const char* kept : {"CATEGORIES:FAMILY", "ATTENDEE;CN=Ann:mailto:ann@example.org",
                                "X-PHONE-COLOUR:green", "TRIGGER:-PT15M"}) {
         EXPECT_TRUE(Has(party, kept)) << kept << "\n" << party;
       }
       const auto cards = w.Cards();
       ASSERT_EQ(cards.size(), 1u);
       const std::string fay = cards.begin()->second;
       EXPECT_TRUE(Has(fay, "555 5555")) << fay;
       for (const char* kept :
            {"EMAIL;TYPE=WORK:fay@example.org", "BDAY:1990-02-03", "X-PHONE-RINGTONE:bells"}) {
         EXPECT_TRUE(Has(fay, kept)) << kept << "\n" << fay;
       }
     }},
    {"ACardKeepsItsUidWhenRenamedOrMoved", Base,
     [](World& w) {
       EditCard(w.suite(), "Ann", "Anna Smith");
       // Move copies the card onto another record; the old one is then deleted.
       const int32_t bob = CardWith(w.suite(), "Bob");
       const Lines texts = CardTexts(w.suite())[static_cast<size_t>(bob)];
       w.suite().Card(3, texts);
       w.suite().Card(bob, {});
     },
     [](World& w, const Ran&) {
       const auto cards = w.Cards();
       EXPECT_EQ(cards.size(), 3u);
       EXPECT_EQ(Count(cards, "Anna Smith"), 1);
       EXPECT_EQ(Count(cards, "555-0000"), 1);
       EXPECT_EQ(w.suite().Cards().size(), 3u);
     }},
    {"TheFirstRunPairsWhatBothSidesHaveInsteadOfDoublingIt",
     [](World& w) {
       // One day note on the server from an earlier export, the other made again on the
       // phone, and the card made again on the phone.
       w.suite().Note(0, "7/4/26", {"Dentist at 9"});
       w.suite().Card(1, {"ACME", "Ann", "", "555-1234"});
       w.suite().Note(1, "7/5/26", {"Gym"});
       const std::string old = w.Home("old-export");
       ASSERT_EQ(Pwconvert({"export", "--ics-vdir", old}, w.suite().path()).code, 0);
       const std::string dentist = "note-20260704@planwick.ics";
       EXPECT_EQ(w.Put(kCalendar + dentist, ReadFile(old + "/" + dentist)).status, 201);
       EXPECT_EQ(
           w.Put(std::string(kCalendar) + "gym.ics", PhoneEvent("gym@phone", "20260705", "Gym"))
               .status,
           201);
       EXPECT_EQ(w.Put(std::string(kCards) + "ann.vcf",
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann@phone\r\nFN:Ann\r\nN:;Ann;;;\r\n"
                       "ORG:ACME\r\nTEL;TYPE=WORK,VOICE:555-1234\r\nEND:VCARD\r\n")
                     .status,
                 201);
     },
     [](World& w) {
       // A status that is lost is made again by pairing too.
       std::filesystem::remove_all(w.Home(".local/state/planwick"));
     },
     [](World& w, const Ran&) {
       EXPECT_EQ(w.suite().Notes(),
                 (std::map<std::string, Lines>{{"7/4/26", {"Dentist at 9"}}, {"7/5/26", {"Gym"}}}));
       EXPECT_EQ(w.suite().Cards().size(), 1u);
       const auto events = w.Events();
       EXPECT_EQ(events.size(), 2u);
       EXPECT_EQ(Count(events, "SUMMARY:Dentist at 9\r\n"), 1);
       EXPECT_EQ(Prop(events.at("gym.ics"), "SUMMARY"), "Gym");
       EXPECT_EQ(w.Cards().size(), 1u);
     }},
    {"TheOldRecipesSecondCopyOfAPhonesEventKeepsItsText",
     [](World& w) {
       // The export and import of the old recipe left the phone's event on the server beside
       // the suite's copy of it under the suite's UID.
       w.suite().Note(0, "7/5/26", {"Gym"});
       const std::string old = w.Home("old-export");
       ASSERT_EQ(Pwconvert({"export", "--ics-vdir", old}, w.suite().path()).code, 0);
       const std::string copy = "note-20260705@planwick.ics";
       EXPECT_EQ(w.Put(kCalendar + copy, ReadFile(old + "/" + copy)).status, 201);
       EXPECT_EQ(
           w.Put(std::string(kCalendar) + "gym.ics", PhoneEvent("gym@phone", "20260705", "Gym"))
               .status,
           201);
     },
     [](World&) {},
     [](World& w, const Ran&) {
       EXPECT_EQ(w.suite().Notes(), (std::map<std::string, Lines>{{"7/5/26", {"Gym"}}}));
       // Nothing doubled, no text lost: the phone's event, and the copy unless it is removed.
       const auto events = w.Events();
       EXPECT_LE(events.size(), 2u);
       ASSERT_TRUE(events.count("gym.ics"));
       for (const auto& [name, text] : events) EXPECT_EQ(Prop(text, "SUMMARY"), "Gym") << name;
     }},
    {"ARunWhileTheSuiteIsOpenChangesNothingAndTheNextCatchesUp", Base,
     [](World& w) {
       PhoneEdit(w, kCalendar, "SUMMARY:Dentist at 9", "SUMMARY:Dentist at 10");
       const auto files = w.suite().Files();
       // planwick holds the data folder as long as it runs.
       const int folder = open(w.suite().path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
       ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
       const Ran busy = w.Shell(w.recipe().sync);
       close(folder);
       EXPECT_EQ(busy.code, 75) << w.log();
       EXPECT_EQ(w.suite().Files(), files);
     },
     [](World& w, const Ran&) {
       EXPECT_EQ(w.suite().Notes().at("7/4/26"), Lines{"Dentist at 10"});
       EXPECT_EQ(Count(w.Events(), "SUMMARY:Dentist at 10"), 1);
       EXPECT_EQ(w.Events().size(), 3u);
     }},
};

void PrintTo(const SyncCase& c, std::ostream* os) {
  *os << c.name;
}

// What differs between two states of both sides, the texts of the items shown.
std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [name, text] : after) {
    const auto was = before.find(name);
    if (was != before.end() && was->second == text) continue;
    changes += (was == before.end() ? "added " : "changed ") + name + "\n";
    if (name.rfind("suite/", 0) != 0) changes += text;
  }
  for (const auto& [name, text] : before) {
    if (after.count(name) == 0) changes += "removed " + name + "\n";
  }
  return changes;
}

class SyncCaseTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncCaseTest, TheRecipeBringsBothSidesInStepAndThenChangesNothing) {
  const SyncCase& c = GetParam();
  World w;
  if (!w.skip_reason().empty()) GTEST_SKIP() << w.skip_reason();
  ASSERT_EQ(w.Shell(w.recipe().discover).code, 0) << w.log();
  c.before(w);
  ASSERT_EQ(w.Shell(w.recipe().sync).code, 0) << w.log();
  c.change(w);
  if (HasFatalFailure()) return;
  const Ran ran = w.Shell(w.recipe().sync);
  ASSERT_EQ(ran.code, 0) << w.log();
  c.expect(w, ran);
  const auto state = w.State();
  for (int run = 3; run <= 4; ++run) {
    ASSERT_EQ(w.Shell(w.recipe().sync).code, 0) << w.log();
    EXPECT_EQ(Changes(state, w.State()), "") << "run " << run << " changed something";
  }
  if (HasFailure()) ADD_FAILURE() << w.log();
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::testing
