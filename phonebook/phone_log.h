// The text of Phone.log: two heading lines, then one line a call with its date, card, number,
// start and end, each in its column.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pw::phonebook {

inline constexpr const char* kPhoneLogFile = "Phone.log";

// The two heading lines, each ending in CR LF.
std::string PhoneLogHeadings();

// The line of one call, without its line end. The company is cut to 20 characters. A number of
// up to 15 characters leaves the start and end times in their columns (50 and 65); a longer one
// pushes them right, behind the number and one blank, so that the number is never split.
std::string PhoneLogLine(const platform::DateTime& today, std::string_view company,
                         std::string_view number, std::string_view start, std::string_view end);

}  // namespace pw::phonebook
