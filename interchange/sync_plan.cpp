/*
 * Reports a sync run line by line, keeps the counts for its closing line, and finds free names for
 * new vdir files. SyncLog writes each line to its stream at once and raises one counter with it,
 * so Summary belongs after the last change is reported. FreshUid looks through a side's files and
 * planned writes but plans nothing itself.
 */
#include "interchange/sync_plan.h"

#include "interchange/items.h"
#include "platform/cp437.h"

namespace pw::interchange {

void SyncLog::Change(std::string_view side, std::string_view verb, const std::string& item) {
  out_ << side << ": " << verb << ' ' << item << '\n';
  if (verb == "added") {
    ++added_;
  } else if (verb == "removed") {
    ++removed_;
  } else {
    ++changed_;
  }
}

void SyncLog::Conflict(const std::string& what) {
  out_ << "conflict: " << what << '\n';
  ++conflicts_;
}

void SyncLog::Skipped(const std::string& what) {
  out_ << "skipped: " << what << '\n';
  ++skipped_;
}

void SyncLog::Summary(bool written) {
  out_ << "sync: " << added_ << " added, " << changed_ << " changed, " << removed_ << " removed, "
       << conflicts_ << (conflicts_ == 1 ? " conflict, " : " conflicts, ") << skipped_
       << " skipped, " << unchanged_ << " unchanged";
  if (!written) out_ << "; dry run, nothing written";
  out_ << '\n';
}

// The UID must end in kUidDomain, since that many bytes are cut off to get the stem: a taken "x"
// plus domain becomes "x-2" plus domain, then "x-3". The name found is not reserved; until it
// stands in `writes`, a second call can return it again.
std::string SyncSide::FreshUid(std::string uid, std::string_view extension) const {
  const auto taken = [&](const std::string& u) {
    const std::string name = u + std::string(extension);
    return files.count(name) != 0 || writes.count(name) != 0;
  };
  if (!taken(uid)) return uid;
  const std::string stem = uid.substr(0, uid.size() - kUidDomain.size());
  for (int n = 2;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + std::string(kUidDomain);
    if (!taken(candidate)) return candidate;
  }
}

std::string QuotedLabel(const std::string& text) {
  size_t pos = 0, count = 0;
  while (pos < text.size() && count < 40) {
    platform::NextUtf8(text, pos);
    ++count;
  }
  // A text of exactly 40 characters is shown whole, as `pos` has then reached its end.
  return "\"" + (pos < text.size() ? text.substr(0, pos) + "..." : text) + "\"";
}

}  // namespace pw::interchange
