#include "phonebook/phone_log.h"

#include <cstdio>

#include "phonebook/dialer.h"
#include "platform/append_file.h"

namespace pw::phonebook {
namespace {

constexpr size_t kLineWidth = 78;
constexpr size_t kCompanyWidth = 20;
constexpr size_t kNumberWidth = 15;

// Puts `text` in at the 1-based `position`; what stood there and after moves right.
void InsertAt(std::string& line, size_t position, std::string_view text) {
  line.insert(std::min(position - 1, line.size()), text);
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

}  // namespace

std::string PhoneLogHeadings() {
  return "DATE         COMPANY              NUMBER         START          END           \r\n" +
         std::string(kLineWidth, '-') + "\r\n";
}

std::string PhoneLogLine(const platform::DateTime& today, std::string_view company,
                         std::string_view number, std::string_view start, std::string_view end) {
  // The line is built as the columns were always made: texts put into 78 blanks one after the
  // other, so that each shorter text leaves its column filled with blanks.
  std::string line(kLineWidth, ' ');
  InsertAt(line, 1,
           TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" + std::to_string(today.year));
  InsertAt(line, 14, company.substr(0, kCompanyWidth));
  InsertAt(line, 35, number);
  const size_t past = number.size() > kNumberWidth ? number.size() - kNumberWidth + 1 : 0;
  InsertAt(line, 50 + past, start);
  InsertAt(line, 65 + past, end);
  return line;
}

std::string TimeStamp(const platform::DateTime& now) {
  const char* suffix = now.hour >= 12 ? " PM" : " AM";
  int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  if (hour == 0) hour = 12;
  return TwoDigits(hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + suffix;
}

void WritePhoneLog(screenkit::Kit& kit, const PhoneCall& call, const PhoneRecord& card) {
  platform::CreateTextFileIfMissing(kPhoneLogFile, PhoneLogHeadings());
  const std::string line =
      PhoneLogLine(kit.platform.clock.Now(), card.Text(0),
                   PhoneField(card, kit.settings.PhonebookStyle), call.CallStart, call.CallEnd);
  platform::AppendTextFile(kPhoneLogFile, line + "\r\n");
}

}  // namespace pw::phonebook
