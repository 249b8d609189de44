/*
 * Walks a command line with getopt_long, keeping the argument and position of the latest option;
 * the scan state belongs to the whole process, so a new reader restarts it.
 */
#include "platform/command_options.h"

#include <getopt.h>

namespace pw::platform {

OptionReader::OptionReader(int argc, char** argv, const char* short_options,
                           std::span<const LongOption> long_options)
    : argc_(argc),
      argv_(argv),
      short_options_(short_options),
      long_options_(long_options.begin(), long_options.end()) {
  // From the start, without messages of getopt's own.
  optind = 0;
  opterr = 0;
}

int OptionReader::Next() {
  std::vector<option> options;
  for (const LongOption& o : long_options_)
    options.push_back(
        {o.name, o.takes_argument ? required_argument : no_argument, nullptr, o.value});
  // getopt_long finds the end of the table by this zero entry.
  options.push_back({nullptr, 0, nullptr, 0});
  const int value = getopt_long(argc_, argv_, short_options_, options.data(), nullptr);
  argument_ = optarg;
  // Once Next has returned -1, this is the index of the first operand.
  index_ = optind;
  return value;
}

}  // namespace pw::platform
