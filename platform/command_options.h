// A program's command line read as the GNU tools read theirs: short options ("-d DIR") and long
// ones ("--dir DIR", "--dir=DIR"), mixed with the other arguments, which are moved behind the
// options.
#pragma once

#include <span>
#include <vector>

namespace pw::platform {

struct LongOption {
  const char* name;
  bool takes_argument;
  int value;  // what Next returns for it
};

class OptionReader {
 public:
  // `short_options` as for getopt; begun with ':', a missing argument gives ':' and an
  // unknown option '?', and nothing is said on stderr. One reader at a time in a process.
  OptionReader(int argc, char** argv, const char* short_options,
               std::span<const LongOption> long_options);

  // The next option's value, or -1 when the options have ended.
  int Next();
  // The argument of the option Next returned last.
  const char* argument() const { return argument_; }
  // The index in argv of the next argument to look at: after the end of the options, the
  // first argument that is no option.
  int index() const { return index_; }

 private:
  int argc_;
  char** argv_;
  const char* short_options_;
  std::vector<LongOption> long_options_;
  const char* argument_ = nullptr;
  int index_ = 1;
};

}  // namespace pw::platform
