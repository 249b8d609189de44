// A dialed call while it runs: the log line is written when the user hangs up.
#pragma once

#include <string>

namespace pw::phonebook {

struct PhoneCall {
  bool PhoneLogActive = false;  // a call is running and its log line is due
  std::string CallStart;        // as TimeStamp made it; empty when none
  std::string CallEnd;
};

}  // namespace pw::phonebook
