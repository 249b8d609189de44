// The phonebook file: the card layout byte for byte, the count, and the failures a screen
// sees or that stop the program.
#include "phonebook/phone_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "tests/support/headless_kit.h"
#include "tests/support/write_fault.h"

namespace pw::phonebook {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The tests pin down the on-disk form of a card file through PhonebookFile. Image builds the
// expected bytes by hand from the two tables, so the layout is checked without the code under
// test. Cards pass between the file and the one shared PhoneBuffer: a successful read replaces its
// content, and a write or append sends whatever it holds at that moment. A book has to be opened
// before it is used, and it is closed before the file's bytes are compared.
constexpr size_t kCard = 1196;
// Where each of the sixteen texts starts, and its capacity, from the file layout.
constexpr size_t kOffset[16] = {0,   81,  162, 243, 324, 405, 486,  557,
                                628, 699, 770, 841, 912, 983, 1054, 1125};
// A text takes its capacity plus one length byte: six of 81 bytes and ten of 71 make 486 + 710 =
// 1196, the whole card without gaps.
constexpr size_t kCapacity[16] = {80, 80, 80, 80, 80, 80, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70};

// A card image with the given texts, `behind` filling every byte after a text.
std::string Image(const std::vector<std::string>& texts, char behind = '\0') {
  std::string bytes(kCard, '\0');
  for (size_t i = 0; i < 16; ++i) {
    const std::string text = i < texts.size() ? texts[i] : "";
    bytes[kOffset[i]] = static_cast<char>(text.size());
    for (size_t j = 1; j <= kCapacity[i]; ++j) bytes[kOffset[i] + j] = behind;
    // The replaced span is as long as the text, so the card stays 1196 bytes. Nothing is cut here:
    // a text longer than its capacity would spill past its field.
    bytes.replace(kOffset[i] + 1, text.size(), text);
  }
  return bytes;
}

std::vector<std::string> SixteenTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < 16; ++i) texts.push_back("field " + std::to_string(i + 1));
  texts[0] = std::string(80, 'C');  // a card field at its capacity
  texts[15] = std::string(70, 'N');
  return texts;
}

class PhonebookFileTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the book goes before the directory.
  testing::TempDir dir;
  PhonebookFile book;
};

TEST_F(PhonebookFileTest, EveryFieldLiesAtItsPlaceInTheFile) {
  WriteFile(dir.File("HBPHONE.dat"), Image({}));
  const std::vector<std::string> texts = SixteenTexts();
  for (int i = 0; i < 16; ++i) book.PhoneBuffer.SetText(i, texts[i]);
  book.PhoneBuffer.SetText(1, texts[1] + std::string(100, 'x'));  // cut at 80
  // The short text must also wipe the x's of the long one, because the expected image has zeros
  // behind it.
  book.PhoneBuffer.SetText(1, texts[1]);
  book.OpenPhonebook();
  // Index 1 is one past the only card, so this write makes the file one card longer.
  book.WritePhoneRecord(1);
  book.ClosePhonebook();
  EXPECT_EQ(ReadFile(dir.File("HBPHONE.dat")), Image({}) + Image(texts));

  book.PhoneBuffer.Clear();
  book.OpenPhonebook();
  book.ReadPhoneRecord(1);
  book.ClosePhonebook();
  EXPECT_EQ(book.IoResult(), 0);
  EXPECT_EQ(book.PhoneBuffer.Card1.Text(), texts[0]);
  EXPECT_EQ(book.PhoneBuffer.Card9.Text(), texts[8]);
  EXPECT_EQ(book.PhoneBuffer.Note7.Text(), texts[15]);
  EXPECT_EQ(book.PhoneBuffer.Text(16), "");
}

TEST_F(PhonebookFileTest, CardsAreEqualByTheirTextsAndACardReadAndWrittenKeepsItsBytes) {
  const std::string a = Image(SixteenTexts(), 'a');
  const std::string b = Image(SixteenTexts(), 'b');
  WriteFile(dir.File("HBPHONE.dat"), a + b);
  book.OpenPhonebook();
  book.ReadPhoneRecord(0);
  // This has to be a copy, since the next read fills the same buffer.
  const PhoneRecord first = book.PhoneBuffer;
  book.ReadPhoneRecord(1);
  EXPECT_EQ(first, book.PhoneBuffer);
  book.PhoneBuffer.SetText(13, "changed");
  EXPECT_FALSE(first == book.PhoneBuffer);
  // The buffer holds the changed card, so card 0 is read again before it is written back.
  book.ReadPhoneRecord(0);
  book.WritePhoneRecord(0);
  book.ClosePhonebook();
  EXPECT_EQ(ReadFile(dir.File("HBPHONE.dat")), a + b);
}

TEST_F(PhonebookFileTest, OnlyWholeCardsAreCountedAndTheTrailingPartIsNotRead) {
  for (const size_t size : {size_t{0}, kCard - 1, kCard, 4 * kCard, 4 * kCard + 600}) {
    SCOPED_TRACE(size);
    WriteFile(dir.File("HBPHONE.dat"), std::string(size, '\x05'));
    book.PhoneBuffer.Clear();
    book.PhoneBuffer.Card1.SetText("kept");
    // The division drops the rest: 1195 bytes give 0 cards and 4 * 1196 + 600 = 5384 bytes give 4.
    // Indexes start at 0, so k is also the first card that cannot be read.
    const auto k = static_cast<int32_t>(size / kCard);
    book.OpenPhonebook();
    book.CountPhoneRecords();
    EXPECT_EQ(book.IoResult(), 0);
    EXPECT_EQ(book.PhoneRecordCount, k);
    book.ReadPhoneRecord(k);
    EXPECT_EQ(book.IoResult(), platform::kDiskReadError);
    EXPECT_EQ(book.PhoneBuffer.Card1.Text(), "kept");
    book.ClosePhonebook();
  }
}

TEST_F(PhonebookFileTest, AMissingFileFailsReadsAndCountsAndStopsTheProgramOnAWrite) {
  // The preset 3 shows that a failed count leaves the old number in place.
  book.PhoneRecordCount = 3;
  book.PhoneBuffer.Card2.SetText("kept");
  book.OpenPhonebook();
  EXPECT_EQ(book.IoResult(), 0);
  book.CountPhoneRecords();
  EXPECT_EQ(book.IoResult(), platform::kFileNotOpen);
  EXPECT_EQ(book.PhoneRecordCount, 3);
  book.ReadPhoneRecord(0);
  EXPECT_NE(book.IoResult(), 0);
  EXPECT_EQ(book.PhoneBuffer.Card2.Text(), "kept");
  EXPECT_THROW(book.AppendPhoneRecord(), platform::RuntimeError);
  book.ClosePhonebook();
  book.OpenPhonebook();
  try {
    book.WritePhoneRecord(0);
    FAIL() << "the write did not stop the program";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.code, platform::kFileNotOpen);
  }
  // Neither the two opens nor the failed writes may create a file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(PhonebookFileTest, WritesBeyondTheEndOrToAFullDiskStopTheProgram) {
  WriteFile(dir.File("hbphone.DAT"), Image({"one"}));  // found whatever its case
  book.OpenPhonebook();
  // After one card only index 1 could extend the file; 2 would leave a gap.
  EXPECT_THROW(book.WritePhoneRecord(2), platform::RuntimeError);
  book.PhoneBuffer.Clear();
  book.PhoneBuffer.Card1.SetText("two");
  book.AppendPhoneRecord();
  book.ClosePhonebook();
  EXPECT_EQ(ReadFile(dir.File("hbphone.DAT")), Image({"one"}) + Image({"two"}));

  // A full disk at the journal's creation: the program stops and no part of the card stays.
  const std::string before = ReadFile(dir.File("hbphone.DAT"));
  for (const bool append : {true, false}) {
    book.OpenPhonebook();
    try {
      // The fault is destroyed on leaving the try block, before the handler and the close run.
      testing::WriteFault fault(1, "ENOSPC");
      if (append) {
        book.AppendPhoneRecord();
      } else {
        // The buffer still holds "two", so a write that got through would show in card 0, which is
        // "one".
        book.WritePhoneRecord(0);
      }
      ADD_FAILURE() << "the write did not stop the program";
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.code, platform::kDiskWriteError);
    }
    book.ClosePhonebook();
    EXPECT_EQ(ReadFile(dir.File("hbphone.DAT")), before);
  }
}

TEST_F(PhonebookFileTest, DeletingEveryCardLeavesBlankCardsAndTheSize) {
  WriteFile(dir.File("HBPHONE.dat"), Image(SixteenTexts(), 'z') + Image({"", "", "only notes"}));
  book.OpenPhonebook();
  book.CountPhoneRecords();
  for (int32_t n = 0; n < book.PhoneRecordCount; ++n) {
    book.ReadPhoneRecord(n);
    // Card 1 has a text at index 2 only and still counts as blank.
    EXPECT_EQ(book.PhoneBuffer.IsBlank(), n == 1);
    book.PhoneBuffer.Clear();
    // Clear must also have zeroed the 'z' bytes behind the texts of card 0, or the last comparison
    // fails.
    book.WritePhoneRecord(n);
  }
  book.ClosePhonebook();
  EXPECT_EQ(ReadFile(dir.File("HBPHONE.dat")), std::string(2 * kCard, '\0'));
}

}  // namespace
}  // namespace pw::phonebook
