// pwconvert: the suite's data in and out as iCalendar, vCard and CSV.
#include <iostream>

#include "interchange/pwconvert.h"

int main(int argc, char** argv) {
  return pw::interchange::RunPwconvert(argc, argv, std::cout, std::cerr);
}
