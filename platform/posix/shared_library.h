// A system library opened only when a program first needs it (the window's, the printer's, the
// notification service's), so that a program that never needs it never maps it. Its functions
// are found by name into a table that the library's own header declares:
//
//   #define MY_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooApi { MY_FUNCTIONS(PW_LIBRARY_ENTRY) };
//   auto api = LoadLibraryApi<FooApi>("libfoo.so.1", why,
//       [](const SharedLibrary& library, FooApi& api, std::string& missing) {
//         return MY_FUNCTIONS(PW_LIBRARY_FIND) true; });
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace pw::platform {

class SharedLibrary {
 public:
  // Opens the library; null when it cannot be had, with `why` saying so in the words the
  // dynamic loader uses for a library a program is linked with, so that a missing one reads
  // the same whether it is found at the start or later.
  static std::unique_ptr<SharedLibrary> Open(const char* soname, std::string& why);
  // The library stays mapped for the rest of the process (it is never closed): libraries such
  // as SDL leave threads and handlers behind that would run into unmapped code.

  // Finds one function; null when the library has none by that name, with `why` saying so.
  void* Find(const char* name, std::string& why) const;

  template <typename Function>
  bool Find(const char* name, Function*& function, std::string& why) const {
    function = reinterpret_cast<Function*>(Find(name, why));
    return function != nullptr;
  }

 private:
  SharedLibrary(void* handle, std::string soname) : handle_(handle), soname_(std::move(soname)) {}
  void* handle_;
  std::string soname_;
};

#define PW_LIBRARY_ENTRY(name) decltype(&::name) name = nullptr;
#define PW_LIBRARY_FIND(name) library.Find(#name, api.name, missing)&&

// Opens `soname` and fills an Api table with `find(library, api, missing)`; null with `why` when
// either fails.
template <typename Api, typename FindAll>
std::unique_ptr<Api> LoadLibraryApi(const char* soname, std::string& why, FindAll find) {
  const std::unique_ptr<SharedLibrary> opened = SharedLibrary::Open(soname, why);
  if (opened == nullptr) return nullptr;
  auto api = std::make_unique<Api>();
  const SharedLibrary& library = *opened;
  if (!find(library, *api, why)) return nullptr;
  return api;
}

}  // namespace pw::platform
