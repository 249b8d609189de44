/*
 * Carries cards between the phonebook file and PhoneBuffer through a byte array of one record's
 * size, so a write or append stores whatever PhoneBuffer holds then.
 */
#include "phonebook/phone_file.h"

#include <array>

namespace pw::phonebook {

void PhonebookFile::OpenPhonebook() {
  file.Open(kPhonebookFile);
}

void PhonebookFile::CountPhoneRecords() {
  if (const auto count = file.Count()) PhoneRecordCount = *count;
}

void PhonebookFile::ReadPhoneRecord(int32_t n) {
  std::array<uint8_t, PhoneRecord::kSize> bytes;
  // The array starts uninitialised, so it is decoded only after a successful read.
  if (file.Read(n, bytes)) PhoneBuffer.FromBytes(bytes);
}

void PhonebookFile::WritePhoneRecord(int32_t n) {
  std::array<uint8_t, PhoneRecord::kSize> bytes;
  PhoneBuffer.ToBytes(bytes);
  file.Write(n, bytes);
}

void PhonebookFile::AppendPhoneRecord() {
  std::array<uint8_t, PhoneRecord::kSize> bytes;
  PhoneBuffer.ToBytes(bytes);
  file.Append(bytes);
}

void PhonebookFile::ClosePhonebook() {
  file.Close();
}

}  // namespace pw::phonebook
