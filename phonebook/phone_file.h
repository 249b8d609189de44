// The phonebook file HBPHONE.dat and the one card buffer through which every access to it
// passes. A screen operation opens the file, reads or writes one card or loops over them,
// and closes it again.
#pragma once

#include <cstdint>

#include "phonebook/phone_record.h"
#include "platform/record_file.h"

namespace pw::phonebook {

inline constexpr const char* kPhonebookFile = "HBPHONE.dat";

struct PhonebookFile {
  // Every read fills it, every write stores it; the screens edit it in place.
  PhoneRecord PhoneBuffer;
  // Cards as last counted.
  int32_t PhoneRecordCount = 0;
  // The card on the phonebook screen, from 0. As wide as the count, so that every card of a
  // large file can be reached.
  int32_t CurrentPhoneRecord = 0;

  // Opens the existing file; never creates it. A failed open shows only in the operations
  // that follow. Throws platform::RuntimeError when the size of the opened file cannot be had.
  void OpenPhonebook() { file.Open(kPhonebookFile); }
  // Sets PhoneRecordCount to the whole cards in the file; on failure it keeps its value and
  // the failure is pending.
  void CountPhoneRecords() { file.CountInto(PhoneRecordCount); }
  // Reads card n into PhoneBuffer; on failure PhoneBuffer is unchanged and the failure is
  // pending.
  void ReadPhoneRecord(int32_t n) { file.ReadInto(n, PhoneBuffer); }
  // Writes PhoneBuffer as card n (n equal to the count appends); throws
  // platform::RuntimeError on any failure, n beyond the end included.
  void WritePhoneRecord(int32_t n) { file.WriteFrom(n, PhoneBuffer); }
  // Writes PhoneBuffer as a new last card; a failure cuts the file back to its whole cards and
  // ends the program with the run-time error, so that the user knows the card was not kept.
  void AppendPhoneRecord() { file.AppendFrom(PhoneBuffer); }
  void ClosePhonebook() { file.Close(); }
  // The pending DOS error number of the last failed operation (0 = none); asking clears it.
  int IoResult() { return file.IoResult(); }

  platform::RecordFileOf<PhoneRecord> file;
};

}  // namespace pw::phonebook
