// The interchange module's entry, the one name it shows to the program that opens it.
#include <iostream>

#include "interchange/pwconvert.h"

extern "C" __attribute__((visibility("default"))) int pw_pwconvert_main(int argc, char** argv) {
  return pw::interchange::RunPwconvert(argc, argv, std::cout, std::cerr,
                                       pw::interchange::RunConversions);
}
