// The cards' sync. A card is one record of the phonebook and one .vcf file. The suite's side
// of a card is hashed on its sixteen texts as the user sees them, the vdir's on the file's
// bytes; a file is compared with a card by the card it makes.
//
// A card keeps its UID while its texts change and when Move puts it on another record: a
// card whose texts left its record and stand, unchanged, on a record no other card of the
// status holds has moved there. Move copies, so the source usually stays until the user
// deletes it; until then the copy is a new card.
#include <optional>
#include <unordered_map>
#include <vector>

#include "interchange/export.h"
#include "interchange/input_error.h"
#include "interchange/items.h"
#include "interchange/sync_edit.h"
#include "interchange/sync_plan.h"
#include "interchange/vcard.h"

namespace pw::interchange {
namespace {

using phonebook::PhoneRecord;

constexpr std::string_view kExtension = ".vcf";

// A file as the suite would take it.
struct FileCard {
  bool ok = false;
  std::string why;  // when not
  PhoneRecord card;
  uint64_t hash = 0;
};

uint64_t HashOfCard(const PhoneRecord& card) {
  return HashOf(CardKey(card));
}

FileCard ReadFileCard(const VdirFile& file, Style style) {
  FileCard out;
  if (file.text.size() > kMaxInputBytes) {
    out.why = "larger than pwconvert takes";
    return out;
  }
  try {
    std::vector<ReadCard> cards = ReadVCards(file.text);
    if (cards.empty()) {
      out.why = "it holds no card";
      return out;
    }
    Losses losses;
    out.card = CardOf(std::move(cards.front().contact), style, losses);
  } catch (const InputError& e) {
    out.why = "line " + std::to_string(e.line) + ": " + e.message;
    return out;
  }
  if (out.card.IsBlank()) {
    out.why =
        "it has no " + std::string(CaptionOf(style, 0)) + " or " + std::string(CaptionOf(style, 1));
    return out;
  }
  out.hash = HashOfCard(out.card);
  out.ok = true;
  return out;
}

std::string Label(int32_t record, const PhoneRecord& card) {
  return "card " + std::to_string(record + 1) + " " + QuotedLabel(CardLabel(card));
}

enum class State { kSame, kChanged, kGone };

struct Work {
  StatusEntry entry;
  int32_t record = 0;
  State suite = State::kSame, vdir = State::kSame;
  bool suite_known = false;
  FileCard file;      // the file as it is now, when it changed
  bool left = false;  // a file that cannot be read: the entry stays as it was
};

class CardPlanner {
 public:
  CardPlanner(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log)
      : side_(side), dir_(dir), changes_(changes), log_(log), style_(dir.style) {
    for (const auto& [n, packed] : dir.cards_read) {
      const PhoneRecord card = packed.Record();
      now_.emplace(n, card);
      hash_now_.emplace(n, HashOfCard(card));
    }
    for (const auto& [first, last] : dir.blank_cards) {
      for (int32_t n = first; n <= last; ++n) blanks_.push_back(n);
    }
    next_record_ = dir.card_count;
  }

  void Run() {
    ReadEntries();
    FindSuiteStates();
    PairNewFiles();
    for (Work& w : work_) Decide(w);
    AddNewFiles();
    AddNewCards();
  }

 private:
  void ReadEntries() {
    for (const StatusEntry& e : side_.status.entries) {
      if (e.place.rfind("card ", 0) != 0) continue;
      const int32_t record = std::atoi(e.place.c_str() + 5) - 1;
      status_records_.insert(record);
      if (record < 0 || !taken_files_.insert(e.file).second) continue;
      Work w;
      w.entry = e;
      w.record = record;
      const auto file = side_.files.find(e.file);
      if (file == side_.files.end()) {
        w.vdir = State::kGone;
      } else if (file->second.hash != e.vdir) {
        w.file = ReadFileCard(file->second, style_);
        if (!w.file.ok) {
          log_.Skipped(e.file + ": " + w.file.why + "; left as it is");
          w.left = true;
        }
        w.vdir = State::kChanged;
      }
      work_.push_back(std::move(w));
    }
  }

  // Which cards changed, moved or went in the suite since the status.
  void FindSuiteStates() {
    for (Work& w : work_) {
      const auto h = hash_now_.find(w.record);
      if (h != hash_now_.end() && h->second == w.entry.suite && claimed_.insert(w.record).second) {
        w.suite = State::kSame;
        w.suite_known = true;
      }
    }
    std::unordered_multimap<uint64_t, int32_t> unclaimed;
    for (const auto& [n, h] : hash_now_) {
      if (claimed_.count(n) == 0) unclaimed.emplace(h, n);
    }
    for (Work& w : work_) {
      if (w.suite_known) continue;
      auto [first, last] = unclaimed.equal_range(w.entry.suite);
      for (auto it = first; it != last; ++it) {
        if (claimed_.count(it->second) != 0) continue;
        w.record = it->second;
        w.suite = State::kSame;
        w.suite_known = true;
        claimed_.insert(it->second);
        break;
      }
    }
    for (Work& w : work_) {
      if (w.suite_known) continue;
      w.suite_known = true;
      w.suite = now_.count(w.record) != 0 && claimed_.insert(w.record).second ? State::kChanged
                                                                              : State::kGone;
    }
  }

  // Files no entry holds, paired with cards no entry holds when both are the same card: the
  // same UID (as an export named the card) or the same texts. A first run, or one after the
  // status was lost or a run was cut short, so doubles nothing.
  void PairNewFiles() {
    std::unordered_map<std::string, int32_t> by_uid;
    std::unordered_multimap<uint64_t, int32_t> by_hash;
    for (const auto& [n, card] : now_) {
      if (claimed_.count(n) != 0) continue;
      by_uid.emplace(CardUid(n, card), n);
      by_hash.emplace(hash_now_.at(n), n);
    }
    for (const auto& [name, file] : side_.files) {
      if (taken_files_.count(name) != 0) continue;
      FileCard read = ReadFileCard(file, style_);
      if (!read.ok) {
        log_.Skipped(name + ": " + read.why);
        taken_files_.insert(name);
        continue;
      }
      std::optional<int32_t> record;
      const std::string uid = FirstUid(file.text);
      if (const auto u = by_uid.find(uid); u != by_uid.end() && claimed_.count(u->second) == 0) {
        record = u->second;
      } else {
        auto [first, last] = by_hash.equal_range(read.hash);
        for (auto it = first; it != last && !record; ++it) {
          if (claimed_.count(it->second) == 0) record = it->second;
        }
      }
      if (!record) {
        new_files_.emplace_back(name, std::move(read));
        continue;
      }
      claimed_.insert(*record);
      taken_files_.insert(name);
      Work w;
      w.entry = {"", name, uid.empty() ? name.substr(0, name.size() - kExtension.size()) : uid,
                 0,  0,    ""};
      w.record = *record;
      w.suite_known = true;
      w.file = std::move(read);
      // Paired without a status: both sides count as changed, and the same texts are then
      // simply recorded.
      w.suite = State::kChanged;
      w.vdir = State::kChanged;
      work_.push_back(std::move(w));
    }
  }

  void Keep(Work& w, uint64_t suite, uint64_t vdir) {
    StatusEntry e = w.entry;
    e.place = "card " + std::to_string(w.record + 1);
    e.suite = suite;
    e.vdir = vdir;
    side_.next.entries.push_back(std::move(e));
  }

  void Write(const std::string& name, std::string text) { side_.writes[name] = std::move(text); }

  void SetCard(int32_t n, const PhoneRecord& card) {
    changes_.cards.insert_or_assign(n, PackedCard(card));
    if (card.IsBlank()) {
      now_.erase(n);
      hash_now_.erase(n);
    } else {
      now_[n] = card;
      hash_now_[n] = HashOfCard(card);
      claimed_.insert(n);
    }
  }

  // A record for a new card: the first blank one, as Add takes it, then one after the last.
  // A record the status still gives to a card is passed over, so that a run cut short and
  // done again finds every new card where the first attempt put it.
  int32_t FreeRecord() {
    while (next_blank_ < blanks_.size()) {
      const int32_t n = blanks_[next_blank_++];
      if (changes_.cards.count(n) == 0 && now_.count(n) == 0 && status_records_.count(n) == 0) {
        return n;
      }
    }
    return next_record_++;
  }

  bool SuiteHolds(uint64_t hash) const {
    for (const auto& [n, h] : hash_now_) {
      if (h == hash) return true;
    }
    return false;
  }

  std::string FileText(const std::string& name) const {
    const auto it = side_.files.find(name);
    return it == side_.files.end() ? std::string() : it->second.text;
  }

  // The suite's card into its existing file: only what changed is rewritten.
  std::string Pushed(const Work& w, const PhoneRecord& card) {
    const std::string old = FileText(w.entry.file);
    const FileCard was = ReadFileCard({old, 0}, style_);
    if (!was.ok) return VCardOf(ContactOf(card, style_), style_, w.entry.uid);
    return EditCard(old, ContactOf(was.card, style_), ContactOf(card, style_), style_, w.entry.uid);
  }

  void Decide(Work& w) {
    const std::string& name = w.entry.file;
    if (w.left) {
      StatusEntry e = w.entry;
      side_.next.entries.push_back(std::move(e));
      return;
    }
    const State s = w.suite, v = w.vdir;
    if (s == State::kSame && v == State::kSame) {
      log_.Unchanged();
      Keep(w, w.entry.suite, w.entry.vdir);
    } else if (s == State::kChanged && v == State::kSame) {
      const PhoneRecord& card = now_.at(w.record);
      std::string text = Pushed(w, card);
      const uint64_t hash = HashOf(text);
      if (hash != w.entry.vdir) {
        Write(name, std::move(text));
        log_.Change("vdir", "changed", name + " (" + Label(w.record, card) + ")");
      } else {
        log_.Unchanged();
      }
      Keep(w, hash_now_.at(w.record), hash);
    } else if (s == State::kSame && v == State::kChanged) {
      SetCard(w.record, w.file.card);
      log_.Change("suite", "changed", Label(w.record, w.file.card) + " from " + name);
      Keep(w, w.file.hash, side_.files.at(name).hash);
    } else if (s == State::kChanged && v == State::kChanged) {
      Both(w);
    } else if (s == State::kGone && v == State::kSame) {
      const FileCard was = ReadFileCard(side_.files.at(name), style_);
      side_.writes[name] = std::nullopt;
      log_.Change("vdir", "removed",
                  name + (was.ok ? " (" + Label(w.record, was.card) + ")" : std::string()));
    } else if (s == State::kSame && v == State::kGone) {
      PhoneRecord blank;
      blank.Clear();
      log_.Change("suite", "removed",
                  Label(w.record, now_.at(w.record)) + ", as " + name + " was removed");
      SetCard(w.record, blank);
    } else if (s == State::kGone && v == State::kChanged) {
      // Changed on the phone after its removal here: the change wins, as a card again.
      const int32_t n = changes_.cards.count(w.record) == 0 && now_.count(w.record) == 0
                            ? w.record
                            : FreeRecord();
      w.record = n;
      SetCard(n, w.file.card);
      log_.Change("suite", "added", Label(n, w.file.card) + " from " + name);
      Keep(w, w.file.hash, side_.files.at(name).hash);
    } else if (s == State::kChanged && v == State::kGone) {
      const PhoneRecord& card = now_.at(w.record);
      std::string text = VCardOf(ContactOf(card, style_), style_, w.entry.uid);
      const uint64_t hash = HashOf(text);
      Write(name, std::move(text));
      log_.Change("vdir", "added", name + " (" + Label(w.record, card) + ")");
      Keep(w, hash_now_.at(w.record), hash);
    }
    // Gone on both sides: nothing is left to keep.
  }

  // Changed on both sides since the status (or paired without one).
  void Both(Work& w) {
    const std::string& name = w.entry.file;
    const PhoneRecord card = now_.at(w.record);
    const uint64_t file_hash = side_.files.at(name).hash;
    if (w.file.hash == hash_now_.at(w.record)) {
      // The same texts: a run cut short, or the same edit on both sides.
      log_.Unchanged();
      Keep(w, w.file.hash, file_hash);
      return;
    }
    // The suite's card stays on its record and goes to the file, which keeps what the suite
    // cannot hold; the phone's version is kept as a card of its own, once.
    std::string text = Pushed(w, card);
    const uint64_t hash = HashOf(text);
    Write(name, std::move(text));
    std::string kept = "the suite's stays";
    // A card of the phone's texts that no file holds yet is this one's copy, made by a run
    // that was cut short: it takes the copy's file now.
    std::optional<int32_t> copy_record;
    for (const auto& [n, h] : hash_now_) {
      if (h == w.file.hash && claimed_.count(n) == 0) {
        copy_record = n;
        break;
      }
    }
    if (copy_record || !SuiteHolds(w.file.hash)) {
      const int32_t n = copy_record ? *copy_record : FreeRecord();
      if (copy_record) {
        claimed_.insert(n);
      } else {
        SetCard(n, w.file.card);
      }
      const std::string uid = side_.FreshUid(CardUid(n, w.file.card), kExtension);
      const std::string file = uid + std::string(kExtension);
      std::string copy = WithUid(side_.files.at(name).text, uid);
      const uint64_t copy_hash = HashOf(copy);
      Write(file, std::move(copy));
      side_.next.entries.push_back(
          {"card " + std::to_string(n + 1), file, uid, w.file.hash, copy_hash, ""});
      kept += ", the vdir's is kept as " + Label(n, w.file.card) + " and " + file;
    } else {
      kept += ", the vdir's is already a card of the suite";
    }
    log_.Conflict(Label(w.record, card) + " (" + name + ") changed on both sides: " + kept);
    Keep(w, hash_now_.at(w.record), hash);
  }

  // Files that are new on the phone: each a card, once, keeping its UID and file name.
  void AddNewFiles() {
    for (auto& [name, read] : new_files_) {
      const int32_t n = FreeRecord();
      SetCard(n, read.card);
      claimed_.insert(n);
      log_.Change("suite", "added", Label(n, read.card) + " from " + name);
      std::string uid = FirstUid(side_.files.at(name).text);
      if (uid.empty()) uid = name.substr(0, name.size() - kExtension.size());
      side_.next.entries.push_back(
          {"card " + std::to_string(n + 1), name, uid, read.hash, side_.files.at(name).hash, ""});
    }
  }

  // Cards that are new in the suite: each a file of ours.
  void AddNewCards() {
    for (const auto& [n, card] : now_) {
      if (claimed_.count(n) != 0) continue;
      const std::string uid = side_.FreshUid(CardUid(n, card), kExtension);
      const std::string name = uid + std::string(kExtension);
      std::string text = VCardOf(ContactOf(card, style_), style_, uid);
      const uint64_t hash = HashOf(text);
      Write(name, std::move(text));
      log_.Change("vdir", "added", name + " (" + Label(n, card) + ")");
      side_.next.entries.push_back(
          {"card " + std::to_string(n + 1), name, uid, hash_now_.at(n), hash, ""});
    }
  }

  SyncSide& side_;
  const DataDir& dir_;
  Changes& changes_;
  SyncLog& log_;
  Style style_;
  std::map<int32_t, PhoneRecord> now_;
  std::map<int32_t, uint64_t> hash_now_;
  std::vector<int32_t> blanks_;
  size_t next_blank_ = 0;
  int32_t next_record_ = 0;
  std::vector<Work> work_;
  std::set<std::string> taken_files_;
  std::set<int32_t> claimed_;
  std::set<int32_t> status_records_;  // the records of the status as read
  std::vector<std::pair<std::string, FileCard>> new_files_;
};

}  // namespace

void PlanCards(SyncSide& side, const DataDir& dir, Changes& changes, SyncLog& log) {
  CardPlanner(side, dir, changes, log).Run();
}

}  // namespace pw::interchange
