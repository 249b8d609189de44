// pwconvert's readers: iCalendar, vCard and CSV text of any bytes is read or refused with an
// input error, never a fault.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "interchange/calendar.h"
#include "interchange/csv.h"
#include "interchange/input_error.h"
#include "interchange/vcard.h"

PW_FUZZ_TARGET(interchange) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        pw::interchange::ReadCalendar(text);
        break;
      case 1:
        pw::interchange::ReadVCards(text);
        break;
      default:
        pw::interchange::ReadCsv(text);
        break;
    }
  } catch (const pw::interchange::InputError&) {
  }
  return 0;
}
