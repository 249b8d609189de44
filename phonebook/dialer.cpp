// Stand-in until the dialer is built: no call is ever started.
#include "phonebook/dialer.h"

namespace pw::phonebook {

void DialNumber(screenkit::Kit&, PhoneCall& call, const PhoneRecord&) {
  call = PhoneCall{};
}

void ShowPhoneLogBar(screenkit::Kit&, const PhoneCall&) {}

void HangUpPhoneLog(screenkit::Kit&, PhoneCall&, const PhoneRecord&) {}

std::string TimeStamp(const platform::DateTime&) {
  return {};
}

void WritePhoneLog(screenkit::Kit&, const PhoneCall&, const PhoneRecord&) {}

}  // namespace pw::phonebook
