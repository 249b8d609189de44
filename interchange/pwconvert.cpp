/*
 * Runs the pwconvert command line from its arguments to its exit status. Parse turns the arguments
 * into a Pwconvert or throws Usage, which RunPwconvert answers with status 2. Help, version and
 * agenda are done here, and the other commands are handed to the `conversions` callback.
 * EnterDataDirectory changes the process's working directory, so it makes the output paths
 * absolute before it moves. Errors thrown while a command runs are caught in RunPwconvert, printed
 * to `err` and answered with status 1.
 */
#include "interchange/pwconvert.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "interchange/agenda.h"
#include "interchange/data_dir.h"
#include "interchange/items.h"
#include "interchange/output.h"
#include "platform/command_options.h"
#include "platform/configuration.h"
#include "platform/dos_error.h"
#include "platform/folders.h"
#include "platform/posix/real_clock.h"
#include "platform/program_help.h"

namespace pw::interchange {
namespace {

// This text is kept in step with the code by hand. The range 1 to 36600, for one, is written out
// here while ParseDays tests against kMaxAgendaDays, and a new option must be added both here and
// in Parse.
constexpr const char* kUsage =
    "Usage: pwconvert [--dir DIR] export [--ics FILE] [--ics-vdir DIR] [--vcf FILE]\n"
    "                                    [--vcf-vdir DIR] [--csv FILE]\n"
    "   or: pwconvert [--dir DIR] import [--dry-run] FILE...\n"
    "   or: pwconvert [--dir DIR] sync [--dry-run] [--ics-vdir DIR] [--vcf-vdir DIR]\n"
    "   or: pwconvert [--dir DIR] agenda [--from YYYY-MM-DD] [--days N]\n"
    "   or: pwconvert merge FILE-A FILE-B\n"
    "Moves the data of BUSINESS PLANWICK 6.0 to and from today's calendars and address books.\n"
    "\n"
    "export writes the day notes of HAPPOINT.DAT, the reminders of HREMIND.DAT and the alarms\n"
    "of alarm.dat as iCalendar events, and the phonebook's cards (HBPHONE.dat) as vCard 3.0 or\n"
    "as CSV with the phonebook style's captions as its header.\n"
    "  -d, --dir=DIR       the data directory (default: planwick's, $XDG_DATA_HOME/planwick\n"
    "                      or ~/.local/share/planwick; only import and sync make it)\n"
    "      --ics=FILE      the events, one calendar in FILE\n"
    "      --ics-vdir=DIR  the events, one .ics file each in DIR, named by its UID\n"
    "      --vcf=FILE      the cards, all in FILE\n"
    "      --vcf-vdir=DIR  the cards, one .vcf file each in DIR, named by its UID\n"
    "      --csv=FILE      the cards as comma-separated values\n"
    "A vdir export rewrites only the files whose content changed and removes the files of\n"
    "items that are gone.\n"
    "\n"
    "import reads iCalendar, vCard and CSV files (told apart by their content) and folders of\n"
    ".ics and .vcf files. Events become day notes on their start day; yearly all-day events and\n"
    "to-dos with a due date become reminders; cards and CSV rows become phonebook cards. What\n"
    "is already there is skipped, so importing the same file twice changes nothing. All input\n"
    "is read and checked before anything is written.\n"
    "  -n, --dry-run       show what would be done, write nothing\n"
    "\n"
    "sync keeps the data folder and vdirs (as vdirsyncer keeps them) in step both ways: the\n"
    "day notes, reminders and alarms with the .ics files of --ics-vdir, the cards with the\n"
    ".vcf files of --vcf-vdir. What was changed, added or removed on one side since the last\n"
    "sync is changed, added or removed on the other; an item changed on both sides keeps both\n"
    "texts and is named as a conflict. What the suite cannot hold stays in the files. The\n"
    "state between runs is kept in ${XDG_STATE_HOME:-~/.local/state}/planwick/sync/. Each\n"
    "change is named on a line of its own, then the count; --dry-run shows them and writes\n"
    "nothing.\n"
    "\n"
    "agenda prints, day by day, the date, the day note's text, the reminders due that day\n"
    "and the alarms that ring that day with their time, for N days (1 by default) from the\n"
    "given day (today by default); a day without any of them is left out. It reads the data\n"
    "folder while the suite is open in it, and writes nothing.\n"
    "      --from=DATE     the first day, as YYYY-MM-DD\n"
    "      --days=N        how many days, 1 to 36600\n"
    "\n"
    "merge is vdirsyncer's conflict command (conflict_resolution = [\"command\", \"pwconvert\",\n"
    "\"merge\"]): it writes to both files FILE-A (the vdir's version of an event or card) with\n"
    "what FILE-B (the server's) says that FILE-A does not added, an event's texts after its\n"
    "description, a card's to its notes; the next sync brings them into the suite.\n"
    "\n"
    "FILE \"-\" is standard input or output.\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 bad input or a file that cannot be read or written (an import then\n"
    "writes nothing), 2 bad usage, 75 the data folder is open in another program of the suite\n"
    "(a sync then changes nothing; try again later), 127 export, import, sync and merge find\n"
    "no modules/pwconvert-conversions.so in the program's folder (the installation is not\n"
    "whole).\n";

// Options without a short letter. The values start at 256, above every character code, so they
// cannot collide with 'd', 'n', 'h', 'V' or ':' in Parse's switch.
enum Option { kIcs = 256, kIcsVdir, kVcf, kVcfVdir, kCsv, kFrom, kDays };

// Thrown only while the command line is parsed, and kept apart from the data errors because it
// leads to status 2 and a hint at --help.
struct Usage {
  std::string message;
};

// A day written YYYY-MM-DD.
std::optional<Date> ParseDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // These are all the positions but the two hyphens at 4 and 7. Signs and spaces are refused here,
  // so the sums below work on digits alone.
  for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  // Reads `length` digits from position `at`: "2024-02-29" gives 2024, 2 and 29.
  const auto number = [&](size_t at, size_t length) {
    int n = 0;
    for (size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const Date d{number(0, 4), number(5, 2), number(8, 2)};
  // The month is checked before DaysInMonth is called with it. The last test takes leap years into
  // account: 2024-02-29 passes, 2023-02-29 does not.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month))
    return std::nullopt;
  return d;
}

std::optional<int> ParseDays(std::string_view text) {
  int days = 0;
  // At most five digits keeps the sum at 99999 or less, so it cannot overflow. Leading zeros count
  // towards the five: "00007" is 7, "000007" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  // Zero is refused here. A negative number has already failed at its minus sign.
  if (days < 1 || days > kMaxAgendaDays) return std::nullopt;
  return days;
}

// Today, as the suite's programs take it: the local clock moved by the day offset they hand
// down.
Date Today(const platform::Configuration& config) {
  // Without an offset in the configuration the clock is moved by 0 days, which leaves the real
  // date.
  platform::RealClock clock(config.day_offset.value_or(0));
  const platform::DateTime now = clock.Now();
  return {now.year, now.month, now.day};
}

// Works in two steps: the options are gathered without regard to the command, which may stand
// after them, and then each command refuses what does not belong to it. An option given twice
// keeps its last value. Nothing is read or written here, so a usage error has no effects.
Pwconvert Parse(int argc, char** argv) {
  static constexpr platform::LongOption kOptions[] = {
      {"dir", true, 'd'},    {"ics", true, kIcs},          {"ics-vdir", true, kIcsVdir},
      {"vcf", true, kVcf},   {"vcf-vdir", true, kVcfVdir}, {"csv", true, kCsv},
      {"from", true, kFrom}, {"days", true, kDays},        {"dry-run", false, 'n'},
      {"help", false, 'h'},  {"version", false, 'V'},
  };
  Pwconvert p;
  // The leading colon follows getopt's convention: an option without its argument comes back as
  // ':' and not as an unknown one, and the switch below has a message for each case.
  platform::OptionReader options(argc, argv, ":d:nhV", kOptions);
  int option;
  // Set by any of the five output options, so that export can insist on one and import, agenda and
  // merge can refuse them all with a single test.
  bool exported = false;
  while ((option = options.Next()) != -1) {
    switch (option) {
      case 'd':
        p.dir = options.argument();
        // Kept beside the text so that an empty --dir= can be told from no --dir at all. The first
        // is refused below, the second takes the configured folder.
        p.dir_given = true;
        break;
      case kFrom:
        // An optional, so that an unset day later means today. A bad day is refused at once and
        // never falls back to that default.
        p.from = ParseDay(options.argument());
        if (!p.from)
          throw Usage{std::string("--from needs a day as YYYY-MM-DD: '") + options.argument() +
                      "'"};
        break;
      case kDays:
        p.days = ParseDays(options.argument());
        if (!p.days) {
          throw Usage{std::string("--days needs a number of days from 1 to ") +
                      std::to_string(kMaxAgendaDays) + ": '" + options.argument() + "'"};
        }
        break;
      case kIcs:
        p.targets.ics = options.argument();
        exported = true;
        break;
      case kIcsVdir:
        p.targets.ics_vdir = options.argument();
        exported = true;
        break;
      case kVcf:
        p.targets.vcf = options.argument();
        exported = true;
        break;
      case kVcfVdir:
        p.targets.vcf_vdir = options.argument();
        exported = true;
        break;
      case kCsv:
        p.targets.csv = options.argument();
        exported = true;
        break;
      case 'n':
        p.dry_run = true;
        break;
      case 'h':
        p.help = true;
        break;
      case 'V':
        p.version = true;
        break;
      case ':':
        throw Usage{std::string("option '") + argv[options.index() - 1] + "' needs an argument"};
      default:
        throw Usage{std::string("unknown option '") + argv[options.index() - 1] + "'"};
    }
  }
  // Returns before a command is asked for, so "pwconvert --help" is enough by itself. An unknown
  // option has already thrown in the loop above, even next to --help.
  if (p.help || p.version) return p;
  int next = options.index();
  if (next >= argc) throw Usage{"no command: say export, import, sync, agenda or merge"};
  // The first word that is no option is the command, and all words after it become inputs, whose
  // number and meaning each command checks for itself.
  p.command = argv[next++];
  for (int i = next; i < argc; ++i) p.inputs.emplace_back(argv[i]);
  if (p.dir_given && p.dir.empty()) throw Usage{"--dir needs a directory"};
  // Tested before the command's own name is, so an unknown command with --days is answered with
  // this message.
  if ((p.from || p.days) && p.command != "agenda") throw Usage{"--from and --days are for agenda"};
  if (p.command == "export") {
    if (!p.inputs.empty()) throw Usage{"export takes no file arguments: '" + p.inputs[0] + "'"};
    if (!exported) throw Usage{"export needs --ics, --ics-vdir, --vcf, --vcf-vdir or --csv"};
    if (p.dry_run) throw Usage{"--dry-run is for import and sync"};
    const ExportTargets& t = p.targets;
    int to_stdout = 0;
    // Each comparison adds 0 or 1. "--ics=- --csv=-" comes to 2 and is refused, since the two
    // texts would run into each other in one stream.
    for (const std::string* file : {&t.ics, &t.vcf, &t.csv}) to_stdout += *file == "-";
    if (to_stdout > 1) throw Usage{"only one output can be standard output"};
    for (const std::string* folder : {&t.ics_vdir, &t.vcf_vdir}) {
      if (*folder == "-") throw Usage{"a vdir is a folder, not standard output"};
    }
  } else if (p.command == "import") {
    if (exported) throw Usage{"--ics, --vcf and --csv are for export; import takes files"};
    if (p.inputs.empty()) throw Usage{"import needs at least one file"};
    int from_stdin = 0;
    for (const std::string& input : p.inputs) from_stdin += input == "-";
    // The first reading uses standard input up, so a second "-" would find nothing left.
    if (from_stdin > 1) throw Usage{"standard input can be read only once"};
  } else if (p.command == "sync") {
    if (!p.inputs.empty()) throw Usage{"sync takes no file arguments: '" + p.inputs[0] + "'"};
    const ExportTargets& t = p.targets;
    // Tests the single-file targets by their text and not by `exported`, because the two vdir
    // options set that flag too and are the ones sync needs.
    if (!t.ics.empty() || !t.vcf.empty() || !t.csv.empty()) {
      throw Usage{"sync takes --ics-vdir and --vcf-vdir only"};
    }
    // One vdir is enough, and the other may stay empty.
    if (t.ics_vdir.empty() && t.vcf_vdir.empty())
      throw Usage{"sync needs --ics-vdir or --vcf-vdir"};
    for (const std::string* folder : {&t.ics_vdir, &t.vcf_vdir}) {
      if (*folder == "-") throw Usage{"a vdir is a folder, not standard output"};
    }
  } else if (p.command == "agenda") {
    if (!p.inputs.empty()) throw Usage{"agenda takes no file arguments: '" + p.inputs[0] + "'"};
    if (exported || p.dry_run) throw Usage{"agenda takes --from and --days only"};
  } else if (p.command == "merge") {
    if (exported || p.dry_run) throw Usage{"merge takes two files and no options"};
    // The order of the two matters and cannot be checked here: the first is taken as the vdir's
    // version, the second as the server's.
    if (p.inputs.size() != 2) throw Usage{"merge needs two files: the vdir's and the server's"};
  } else {
    throw Usage{"unknown command '" + p.command + "': say export, import, sync, agenda or merge"};
  }
  return p;
}

// A path as seen from where pwconvert was started, for use after it moves into the data
// directory.
std::string Anchored(const std::string& path, const std::string& cwd) {
  // An empty path means an option that was not given and must stay empty, and "-" must stay
  // standard output. From "/home/u", "out.ics" becomes "/home/u/out.ics".
  if (path.empty() || path == "-" || path[0] == '/') return path;
  return cwd + "/" + path;
}

}  // namespace

// The order of the steps is fixed: note the current folder, make the output paths absolute, make
// missing folders, then move. After the move a relative path would point into the data directory.
// The inputs are left as given, so whoever opens them later needs the starting folder as well. `p`
// is changed in place and the process stays in the new folder.
void EnterDataDirectory(Pwconvert& p, const platform::Configuration& config) {
  if (!p.dir_given) {
    p.dir = config.data_folder;
    if (p.dir.empty())
      throw DataError{"there is no home folder for the data folder; say --dir DIR"};
  }
  // Must come before EnterFolder, after which the starting folder can no longer be asked for.
  const std::optional<std::string> here = platform::CurrentFolder();
  if (!here) throw DataError{std::strerror(errno)};
  const std::string& cwd = *here;
  for (std::string* path :
       {&p.targets.ics, &p.targets.ics_vdir, &p.targets.vcf, &p.targets.vcf_vdir, &p.targets.csv}) {
    *path = Anchored(*path, cwd);
  }
  // The folders that an import or a sync writes are made (an export makes its output folders
  // as it writes them); an export or a dry run from a folder that is not there has nothing
  // to read.
  if ((p.command == "import" || p.command == "sync") && !p.dry_run) {
    // p.dir may still be relative, which is right because the process has not moved yet. The vdir
    // paths are already absolute, and those not given are empty and passed over.
    for (const std::string* folder : {&p.dir, &p.targets.ics_vdir, &p.targets.vcf_vdir}) {
      if (!folder->empty()) MakeFolders(*folder);
    }
  }
  if (!platform::EnterFolder(p.dir)) {
    // A folder that is not there gets a sentence of its own. After the step above this mostly
    // concerns agenda, export and dry runs, which do not make it.
    if (errno == ENOENT) throw DataError{"there is no data folder " + p.dir + "; nothing was done"};
    throw DataError{p.dir + ": " + std::strerror(errno)};
  }
}

int RunPwconvert(int argc, char** argv, std::ostream& out, std::ostream& err,
                 const Conversions& conversions) {
  // Read before the arguments are parsed. Its data folder serves only when --dir is not given, and
  // its day offset only when agenda has no --from.
  const platform::Configuration config = platform::Configuration::Read();
  Pwconvert p;
  try {
    // Parsed in a try block of its own, because the handlers further down do not catch Usage.
    p = Parse(argc, argv);
  } catch (const Usage& usage) {
    err << "pwconvert: " << usage.message << "\nTry 'pwconvert --help'.\n";
    return 2;
  }
  if (p.help) {
    out << kUsage;
    return 0;
  }
  if (p.version) {
    out << platform::VersionLine("pwconvert");
    return 0;
  }
  try {
    if (p.command == "agenda") {
      // Comes before ReadDataDir, which takes its files from the current directory.
      EnterDataDirectory(p, config);
      // Both values are settled before the reading starts, because the note filter below refers to
      // them. That way the filter and PrintAgenda work with the same span of days, even if
      // midnight passes in between.
      const Date from = p.from ? *p.from : Today(config);
      const int days = p.days.value_or(1);
      const DataDir dir = ReadDataDir(
          {.notes = true,
           .reminders = true,
           .alarms = true,
           .note_wanted = [&](std::string_view heading) { return InAgenda(heading, from, days); },
           .read_only = true});
      PrintAgenda(dir, from, days, out);
      // Sends the text on before the status is returned, so a caller that sees 0 does not find
      // part of the agenda still in the buffer.
      out.flush();
      return 0;
    }
    // The callback returns the exit status itself. What it throws is caught by the handlers below,
    // so the commands share one set of messages.
    return conversions(p, config, out, err);
  } catch (const InputFailure& f) {
    err << "pwconvert: " << f.file;
    if (f.line > 0) err << " line " << f.line;
    // The closing sentence holds only as long as commands finish reading all their input before
    // they write. Code that writes from within the ReadInputs callback would make it untrue.
    err << ": " << f.message << "\npwconvert: nothing was written\n";
  } catch (const DataError& e) {
    err << "pwconvert: " << e.message << '\n';
  } catch (const OutputError& e) {
    err << "pwconvert: " << e.path << ": " << e.message << '\n';
  } catch (const platform::RuntimeError& e) {
    err << "pwconvert: a data file could not be written (DOS error " << e.code << ")\n";
  } catch (const std::bad_alloc&) {
    err << "pwconvert: out of memory\n";
  }
  // Reached only from the handlers above, since both ways through the try block return a status of
  // their own.
  return 1;
}

}  // namespace pw::interchange
