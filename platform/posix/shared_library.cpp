/*
 * Opens a library with dlopen and finds its functions with dlsym; a failure returns null and
 * leaves a message in `why` that starts with the program's name.
 */
#include "platform/posix/shared_library.h"

#include <dlfcn.h>
#include <errno.h>

namespace pw::platform {
namespace {

std::string ProgramName() {
  return program_invocation_name != nullptr ? program_invocation_name : "planwick";
}

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const char* soname, std::string& why) {
  // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's symbols from resolving those of libraries loaded later.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = ProgramName() +
          ": error while loading shared libraries: " + (error != nullptr ? error : soname);
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, soname));
}

void* SharedLibrary::Find(const char* name, std::string& why) const {
  dlerror();
  void* found = dlsym(handle_, name);
  if (found == nullptr) {
    why = ProgramName() + ": symbol lookup error: " + soname_ + ": undefined symbol: " + name;
  }
  return found;
}

}  // namespace pw::platform
