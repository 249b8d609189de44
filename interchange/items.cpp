/*
 * Turns the input files named on the command line into a stream of Items, each either given its
 * place in the suite or left as kSkip with a reason. ReadInputs expands folders into their files,
 * ReadWhole loads one file at a time, and ItemsOf picks a parser by the text's first words and
 * hands each result to the callback. Calendar entries pass through CalendarItem, which decides
 * what they become, while vCards and CSV rows are cards from the start. Faults leave as
 * InputFailure under the name the user gave, and by then the callback may already have seen
 * earlier items.
 */
#include "interchange/items.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "interchange/content_lines.h"
#include "interchange/csv.h"
#include "interchange/dates.h"
#include "interchange/input_error.h"
#include "interchange/vcard.h"
#include "platform/file_descriptor.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/folders.h"
#include "platform/no_case.h"

namespace pw::interchange {
namespace {

using platform::EndsNoCase;
using platform::StartsNoCase;

std::string At(const std::string& name, int line) {
  return name + " line " + std::to_string(line);
}

// What stands at a name that is not a regular file, for the message that refuses it.
std::string NotRegular(platform::FileKind kind) {
  if (kind == platform::FileKind::kFolder) return "a folder";
  if (kind == platform::FileKind::kFifo)
    return "a FIFO, not a regular file (a pipe is read as standard input, -)";
  if (kind == platform::FileKind::kCharDevice || kind == platform::FileKind::kBlockDevice)
    return "a device, not a regular file";
  return "not a regular file";
}

// Reads a whole file, or standard input for "-", up to the limit. Only a regular file is read
// by its name, so that a FIFO or a device among the inputs never holds the import up.
std::string ReadWhole(const std::string& path) {
  const bool is_stdin = path == "-";
  const std::string name = is_stdin ? "standard input" : path;
  // `size` is put in front when the file's size is known beforehand and is empty when only the
  // reading showed the excess. The shift by 20 turns bytes into MiB, so 64u << 20 is printed as
  // 64.
  const auto too_big = [&](const std::string& size) {
    return InputFailure{name, 0,
                        size + "more than the " + std::to_string(kMaxInputBytes >> 20) +
                            " MiB pwconvert takes in one file"};
  };
  std::string text;
  if (is_stdin) {
    // One byte more than the limit is asked for: a text of exactly 64 MiB passes, and a longer one
    // shows by its size without being read to its end.
    if (!platform::ReadBounded(0, text, kMaxInputBytes + 1)) {
      throw InputFailure{name, 0, std::strerror(errno)};
    }
    if (text.size() > kMaxInputBytes) throw too_big("");
    return text;
  }
  const platform::FileDescriptor fd = platform::OpenRegularFile(path, platform::Access::kRead);
  if (!fd.IsOpen()) {
    // Kept at once, because the status call below may set errno anew.
    const int err = errno;
    const std::optional<platform::FileStatus> st = platform::StatusOf(path);
    // EACCES alone does not say whether permission is missing or the name is no regular file, so
    // the kind is looked up. A regular file keeps the system's own message.
    if (err == EACCES && st && st->kind != platform::FileKind::kRegular) {
      throw InputFailure{name, 0, NotRegular(st->kind)};
    }
    throw InputFailure{name, 0, std::strerror(err)};
  }
  // A file too large is refused before it is read.
  const uint64_t size = platform::StatusOf(fd).value_or(platform::FileStatus{}).size;
  if (size > kMaxInputBytes) {
    // Rounded up, so that a file one byte over the limit is reported as 65 MiB and not as the 64
    // that are allowed.
    throw too_big(std::to_string((size + (1u << 20) - 1) >> 20) + " MiB, ");
  }
  text.reserve(static_cast<size_t>(size));
  if (!platform::ReadBounded(fd.get(), text, kMaxInputBytes + 1))
    throw InputFailure{name, 0, std::strerror(errno)};
  // The file may have grown since its size was asked for.
  if (text.size() > kMaxInputBytes) throw too_big("");
  return text;
}

// The files of a vdir, by name.
std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, entries)) throw InputFailure{folder, 0, std::strerror(errno)};
  for (const platform::FolderEntry& e : entries) {
    const std::string& name = e.name;
    if (name.empty() || name[0] == '.') continue;
    if (!EndsNoCase(name, ".ics") && !EndsNoCase(name, ".vcf")) continue;
    files.push_back(folder + "/" + name);
  }
  // A folder lists its files in no fixed order. Sorting makes repeated imports apply the items in
  // the same order and name the same first fault.
  std::sort(files.begin(), files.end());
  return files;
}

// The kind stays kSkip until a branch sets it, so each early return with a reason is a skip. The
// order of the tests matters: to-dos and yearly all-day events leave before the year check, which
// therefore binds only day notes and alarms.
Item CalendarItem(const InItem& in, const std::string& name) {
  Item item;
  item.where = At(name, in.line);
  item.summary = in.summary;
  item.description = in.description;
  item.date = in.date;
  item.hour = in.hour;
  item.minute = in.minute;
  item.timed = in.has_date && !in.all_day;
  if (in.kind == InItem::Kind::kOther) {
    item.reason = "a " + in.component + " has no place in the suite";
    return item;
  }
  if (in.kind == InItem::Kind::kTodo) {
    if (!in.has_date) {
      item.reason = "a to-do without a due date";
    } else {
      item.kind = Item::Kind::kReminder;
    }
    return item;
  }
  if (in.yearly && in.all_day) {
    item.kind = Item::Kind::kReminder;
    return item;
  }
  if (in.date.year < kFirstYear || in.date.year > kLastYear) {
    item.reason = "its year " + std::to_string(in.date.year) + " is outside " +
                  std::to_string(kFirstYear) + "-" + std::to_string(kLastYear);
    return item;
  }
  // A yearly event with a time gets this far and is marked as repeating, since only its first day
  // is kept.
  item.repeats = in.repeats || in.yearly;
  item.last_day = in.last_day;
  // An alarm needs both a time and a UID of the form "alarm-...@planwick". The same UID on an
  // all-day event gives a day note.
  item.kind = item.timed && IsAlarmUid(in.uid) ? Item::Kind::kAlarm : Item::Kind::kDayNote;
  return item;
}

}  // namespace

bool IsAlarmUid(std::string_view uid) {
  // The length is tested before the subtraction. For "alarm-" alone, 6 - 9 would wrap round and
  // make substr throw.
  return uid.substr(0, 6) == "alarm-" && uid.size() > kUidDomain.size() &&
         uid.substr(uid.size() - kUidDomain.size()) == kUidDomain;
}

InputKind KindOf(std::string_view text) {
  text = SkipPreamble(text);
  if (StartsNoCase(text, "BEGIN:VCALENDAR")) return InputKind::kCalendar;
  if (StartsNoCase(text, "BEGIN:VCARD")) return InputKind::kCards;
  // CSV has no mark of its own, so whatever is not recognised above goes to the CSV reader.
  return InputKind::kCsv;
}

std::vector<Item> ItemsOf(std::string_view text, const std::string& name) {
  std::vector<Item> items;
  ItemsOf(text, name, [&](Item&& item) { items.push_back(std::move(item)); });
  return items;
}

void ItemsOf(std::string_view text, const std::string& name,
             const std::function<void(Item&&)>& each) {
  // Tested before KindOf, which would take an empty text for CSV.
  if (SkipPreamble(text).empty()) throw InputFailure{name, 0, "an empty file"};
  try {
    switch (KindOf(text)) {
      case InputKind::kCalendar:
        for (const InItem& in : ReadCalendar(text)) each(CalendarItem(in, name));
        break;
      case InputKind::kCards:
        ReadVCards(text, [&](ReadCard&& card) {
          Item item;
          item.kind = Item::Kind::kCard;
          item.where = At(name, card.line);
          item.contact = std::move(card.contact);
          item.dropped = std::move(card.dropped);
          each(std::move(item));
        });
        break;
      case InputKind::kCsv:
        ReadCsv(text, [&](ReadRow&& row) {
          Item item;
          item.kind = Item::Kind::kCard;
          item.where = At(name, row.line);
          item.contact = std::move(row.contact);
          item.dropped = std::move(row.dropped);
          each(std::move(item));
        });
        break;
    }
  } catch (const InputError& e) {
    // The parsers know only the line, so the file's name is added here.
    throw InputFailure{name, e.line, e.message};
  }
}

void ReadInputs(const std::vector<std::string>& paths, const std::string& from,
                const std::function<void(Item&&)>& each) {
  for (const std::string& path : paths) {
    // The base is put before a relative path for opening and taken off again for messages. With
    // `from` "/home/u" and path "cal", a file is opened as "/home/u/cal/a.ics" and named
    // "cal/a.ics". An empty path gets no base, or it would stand for the folder `from` itself.
    const std::string base = path == "-" || path.empty() || path[0] == '/' ? "" : from + "/";
    std::vector<std::string> files;
    const std::optional<platform::FileStatus> st =
        path == "-" ? std::nullopt : platform::StatusOf(base + path);
    if (st && st->kind == platform::FileKind::kFolder) {
      files = FolderFiles(base + path);
      for (std::string& file : files) file.erase(0, base.size());
    } else {
      // A name that does not exist also comes here, and ReadWhole reports why it cannot be opened.
      files.push_back(path);
    }
    for (const std::string& file : files) {
      try {
        const std::string text = ReadWhole(file == "-" ? file : base + file);
        ItemsOf(text, file == "-" ? "standard input" : file, each);
      } catch (InputFailure& f) {
        // ReadWhole names the file by its full path, ItemsOf already by the given one. The failure
        // is caught by reference, so the bare throw passes on the changed name.
        if (f.file == base + file) f.file = file;
        throw;
      }
    }
  }
}

}  // namespace pw::interchange
