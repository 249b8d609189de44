/*
 * Looks up a file whose last path component may differ in letter case on disk; an exact match
 * wins, and the name comes back unchanged when nothing fits.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace pw::platform {

std::string FindFile(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // Empty for a bare name, so a match reads "FOO.DAT", not ".FOO.DAT".
  const std::string prefix = slash == std::string::npos ? "" : dir;

  struct stat st {};
  if (stat(name.c_str(), &st) == 0) return name;

  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      found = prefix + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace pw::platform
