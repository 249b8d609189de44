// The dialer: dials the shown card through a Hayes modem on a serial port, and the phone log
// Phone.log that gets one line a call when the user hangs up.
#pragma once

#include <string>
#include <string_view>

#include "phonebook/phone_call.h"
#include "phonebook/phone_record.h"
#include "platform/platform.h"
#include "screenkit/kit.h"

namespace pw::phonebook {

// Dials the phone field of `card` (field 4 in the business style, 2 in the personal one),
// shows the dial panel, waits for any event and starts the call's log. A call that was running
// is dropped without its line.
void DialNumber(screenkit::Kit& kit, PhoneCall& call, const PhoneRecord& card);

// Draws the log bar when a call is running; nothing otherwise.
void ShowPhoneLogBar(screenkit::Kit& kit, const PhoneCall& call);

// The hang-up logging when a call is running: CallEnd := TimeStamp(), WritePhoneLog for `card`,
// and the call is over. Nothing when no call runs.
void HangUpPhoneLog(screenkit::Kit& kit, PhoneCall& call, const PhoneRecord& card);

// The clock time as hh:mm:ss and " AM" or " PM".
std::string TimeStamp(const platform::DateTime& now);

// Appends the line of the finished call to Phone.log, made with its two heading lines first.
void WritePhoneLog(screenkit::Kit& kit, const PhoneCall& call, const PhoneRecord& card);

// The card's phone field in a phonebook style: Card4 in style 1, Card2 in style 2, none in
// any other.
std::string_view PhoneField(const PhoneRecord& card, int style);

}  // namespace pw::phonebook
