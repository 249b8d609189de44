// Temp.dat, the hand-off file of the command tails for the information bank and the lists.
#pragma once

#include <string>

namespace pw::shell {

inline constexpr char kTempFileName[] = "Temp.dat";

// Writes the two tails; a failure ends the program with the run-time error.
void WriteTempFile();
// Line 1 or 2 of Temp.dat, read again each time; a failure ends the program likewise.
std::string ReadTempLine(int line);

}  // namespace pw::shell
