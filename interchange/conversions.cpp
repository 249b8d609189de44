// export, import, sync and merge: the commands of pwconvert that read or write calendars and
// cards, and so the ones that need libical.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>

#include "interchange/data_dir.h"
#include "interchange/export.h"
#include "interchange/import.h"
#include "interchange/items.h"
#include "interchange/pwconvert.h"
#include "interchange/sync.h"
#include "interchange/sync_merge.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"

namespace pw::interchange {
namespace {

void Import(Pwconvert& p, const platform::Configuration& config, std::ostream& out) {
  const std::optional<std::string> here = platform::CurrentFolder();
  if (!here) throw DataError{std::strerror(errno)};
  const std::string& cwd = *here;
  EnterDataDirectory(p, config);
  // An import writes the folder: not while another program of the suite has it open.
  if (!p.dry_run) {
    if (const std::string refusal = platform::TakeDataFolder(config); !refusal.empty())
      throw DataError{refusal};
  }
  // Every item is taken into the records as read, but nothing is written, nor reported, before
  // the last input has been read and found good.
  std::ostringstream report;
  Importer importer(report);
  ReadInputs(p.inputs, cwd, [&](Item&& item) { importer.Apply(item); });
  const bool write = !p.dry_run && !importer.changes().Empty();
  if (write) WriteChanges(importer.dir(), importer.changes());
  importer.PrintSummary(write);
  out << report.str();
}

}  // namespace

int RunConversions(Pwconvert& p, const platform::Configuration& config, std::ostream& out,
                   std::ostream& err) {
  if (p.command == "export") {
    EnterDataDirectory(p, config);
    Export(p.targets, std::time(nullptr), err);
  } else if (p.command == "merge") {
    MergeFiles(p.inputs[0], p.inputs[1]);
  } else if (p.command == "sync") {
    EnterDataDirectory(p, config);
    const int code = Sync({p.targets.ics_vdir, p.targets.vcf_vdir, p.dry_run}, config, out, err);
    out.flush();
    return code;
  } else {
    Import(p, config, out);
  }
  out.flush();
  return 0;
}

}  // namespace pw::interchange
