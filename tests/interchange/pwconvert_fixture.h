// Data folders made by Pwfile and filled through the suite's own record files, and pwconvert
// (or any program) run on them with arguments and standard input.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alarms/alarm_file.h"
#include "interchange/text.h"
#include "notes/note_files.h"
#include "phonebook/phone_record.h"
#include "platform/record_file.h"
#include "tests/support/headless_kit.h"

extern char** environ;

namespace pw::testing {

using Lines = std::vector<std::string>;

struct Ran {
  int code = -1;
  std::string out, err;
};

// Runs argv (argv[0] a path, or a name looked up on PATH) in `cwd` with `input` as standard
// input; `env` entries are added to the environment or replace what it holds.
inline Ran Command(const std::vector<std::string>& argv, const std::string& cwd,
                   const std::string& input = "",
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::string in = cwd + "/.stdin", out = cwd + "/.stdout", err = cwd + "/.stderr";
  WriteFile(in, input);
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [k, v] : env) replaced |= entry.rfind(k + "=", 0) == 0;
    if (!replaced) vars.push_back(entry);
  }
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  Ran ran;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = ReadFile(out);
  ran.err = ReadFile(err);
  for (const std::string& f : {in, out, err}) std::filesystem::remove(f);
  return ran;
}

inline std::string Bin(const std::string& program) {
  return std::string(PW_BUILD_DIR) + "/bin/" + program;
}

// pwconvert on the data folder `cwd`, unless the arguments name another (the last --dir
// counts).
inline Ran Pwconvert(std::vector<std::string> args, const std::string& cwd,
                     const std::string& input = "") {
  args.insert(args.begin(), {Bin("pwconvert"), "--dir", "."});
  return Command(args, cwd, input, {{"TZ", "UTC"}});
}

// A data folder as Pwfile makes it, with records put in and read back as the programs do.
class SuiteFolder {
 public:
  explicit SuiteFolder(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    Command({Bin("Pwfile")}, path_);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Note(int32_t record, const std::string& key, const Lines& rows) {
    PutNote(notes::kAppointmentFile, record, key, rows, interchange::kDayNoteRow);
  }
  void Reminder(int32_t slot, const std::string& heading, const Lines& rows) {
    PutNote(notes::kReminderFile, slot, heading, rows, interchange::kReminderRow);
  }
  // Card n (from 0) with its sixteen texts, code page 437.
  void Card(int32_t n, const Lines& texts) {
    phonebook::PhoneRecord card;
    card.Clear();
    for (size_t i = 0; i < texts.size(); ++i) card.SetText(static_cast<int>(i), texts[i]);
    std::array<uint8_t, phonebook::PhoneRecord::kSize> bytes;
    card.ToBytes(bytes);
    platform::RecordFile f(phonebook::PhoneRecord::kSize);
    f.Open(File("HBPHONE.dat"));
    f.Write(n, bytes);
    f.Close();
  }
  void Style(int style) {
    std::string text;
    const std::string_view lines[19] = {"1", "0", "",  " ", "0", "",  "11", "2", "0", "7",
                                        "0", "7", "8", "0", "4", "1", "6",  "0", "17"};
    for (int i = 0; i < 19; ++i) {
      text += i == 15 ? std::to_string(style) : std::string(lines[i]);
      text += "\r\n";
    }
    WriteFile(File("PWPLUS.cfg"), text);
  }
  void Alarms(const alarms::AlarmTables& tables) {
    WriteFile(File("alarm.dat"), alarms::FormatAlarms(tables));
  }

  // The keys (headings) of the day note file's records, in record order.
  Lines NoteKeys() const {
    Lines keys;
    notes::NoteFiles f;
    f.OpenNoteFile(File(notes::kAppointmentFile));
    f.CountNoteRecords();
    for (int32_t n = 0; n < f.NoteRecordCount; ++n) {
      f.ReadNoteRecord(n);
      keys.emplace_back(f.NoteBuffer.Heading.Text());
    }
    f.CloseNoteFile();
    return keys;
  }
  // The record of the first day note with this key; -1 when none has it.
  int32_t NoteRecord(const std::string& key) const {
    const Lines keys = NoteKeys();
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? -1 : static_cast<int32_t>(it - keys.begin());
  }
  // Day notes by key, as rows of text.
  std::map<std::string, Lines> Notes() const { return ReadNotes(notes::kAppointmentFile, 49); }
  std::map<std::string, Lines> Reminders() const { return ReadNotes(notes::kReminderFile, 54); }
  // The texts of every card that is not blank, joined by "|".
  std::multiset<std::string> Cards() const {
    std::multiset<std::string> cards;
    platform::RecordFile f(phonebook::PhoneRecord::kSize);
    f.Open(File("HBPHONE.dat"));
    const int32_t count = f.Count().value_or(0);
    for (int32_t n = 0; n < count; ++n) {
      std::array<uint8_t, phonebook::PhoneRecord::kSize> bytes;
      if (!f.Read(n, bytes)) continue;
      phonebook::PhoneRecord card;
      card.FromBytes(bytes);
      if (card.IsBlank()) continue;
      std::string text;
      for (int i = 0; i < phonebook::PhoneRecord::kFields; ++i) {
        text += std::string(card.Text(i)) + "|";
      }
      cards.insert(text);
    }
    f.Close();
    return cards;
  }
  // Every file of the folder and its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      if (e.is_regular_file()) files[e.path().filename().string()] = ReadFile(e.path().string());
    }
    return files;
  }

 private:
  void PutNote(const char* name, int32_t n, const std::string& heading, const Lines& rows,
               size_t width) {
    notes::NoteFiles f;
    f.OpenNoteFile(File(name));
    f.NoteBuffer.Heading.SetText(heading);
    f.NoteBuffer.ClearBody();
    interchange::PutRows(f.NoteBuffer.Body, width, 0, rows);
    f.WriteNoteRecord(n);
    f.CloseNoteFile();
  }
  std::map<std::string, Lines> ReadNotes(const char* name, size_t width) const {
    std::map<std::string, Lines> all;
    notes::NoteFiles f;
    f.OpenNoteFile(File(name));
    f.CountNoteRecords();
    for (int32_t n = 0; n < f.NoteRecordCount; ++n) {
      f.ReadNoteRecord(n);
      const std::string key(f.NoteBuffer.Heading.Text());
      if (interchange::Trim(key).empty() && !f.NoteBuffer.HasText()) continue;
      all[key] = interchange::BodyRows(interchange::Body(f.NoteBuffer.Body), width);
    }
    f.CloseNoteFile();
    return all;
  }

  std::string path_;
};

}  // namespace pw::testing
