// The list of cards: pages of 20 rows with number, first and second field in capitals, a red
// frame on one row, "L" for the next page and Enter to show the framed card.
#include <string>

#include "phonebook/phonebook.h"
#include "platform/pc_keys.h"
#include "screenkit/events.h"
#include "screenkit/frame.h"
#include "screenkit/primitives.h"

namespace pw::phonebook {
namespace {

using screenkit::FillBox;

constexpr int kRowsPerPage = 20;
constexpr int kClickPauseMs = 100;

class ListScreen {
 public:
  explicit ListScreen(Phonebook& pb) : pb_(pb), kit_(pb.kit), in_(pb.kit.input), book_(pb.book) {}

  void Run() {
    kit_.ClockFrozen = true;
    Draw();
    book_.OpenPhonebook();  // held open until the list is left
    FillPage();
    while (Step()) {
    }
    book_.ClosePhonebook();
    book_.IoResult();
    FillBox(kit_, 0, 0, 650, 350, 0, 0, 1);
    PhonebookScreen(pb_);
    ShowPhoneRecord(pb_);
    in_.Key = 0;
    kit_.ClockFrozen = false;
  }

 private:
  void Draw() {
    screenkit::Graph& g = kit_.graph;
    FillBox(kit_, 0, 0, 650, 350, 0, 7, 1);
    FillBox(kit_, 0, 15, 650, 35, 0, 0, 1);
    FillBox(kit_, 0, 16, 650, 34, 0, 8, 1);
    FillBox(kit_, 0, 320, 650, 340, 0, 8, 1);
    screenkit::DrawTitleBars(kit_);
    g.SetColor(0);
    screenkit::DrawButton(kit_, 450, 18, 40, 12, "List");
    screenkit::DrawButton(kit_, 500, 18, 50, 12, "Enter");
    screenkit::DrawScrollArrow(kit_, 570, 11, 1);
    screenkit::DrawScrollArrow(kit_, 600, 11, 0);
    g.SetColor(0);
    const int style = kit_.settings.PhonebookStyle;
    if (style == 2) g.OutTextXY(12, 22, " #      NAME                       NUMBER");
    if (style == 1) g.OutTextXY(12, 22, " #      COMPANY                    CONTACT");
    g.OutTextXY(60, 340, "  PRESS L FOR MORE      ESC TO EXIT      ENTER TO VIEW RECORD");
    g.SetColor(0);
    g.Line(40, 35, 40, 320);
    g.Rectangle(5, 35, 630, 320);
    if (page_base_ == 0) g.Line(0, 320, 650, 320);
    screenkit::SelBarInit(kit_, bar_, 44, 37, 581, 4, 7, 14, 0);
  }

  // The next cards, up to a page of them. A card that cannot be read gets no row.
  void FillPage() {
    screenkit::Graph& g = kit_.graph;
    int row = 3;
    do {
      book_.ReadPhoneRecord(next_);
      if (book_.IoResult() == 0) {
        PhoneRecord& card = book_.PhoneBuffer;
        card.SetText(0, Upper(card.Text(0)));
        card.SetText(1, Upper(card.Text(1)));
        g.OutTextXY(16, 14 * row, std::to_string(int64_t{next_} + 1));
        g.OutTextXY(64, 14 * row, card.Text(0));
        g.OutTextXY(296, 14 * row, card.Text(1));
        ++row;
      }
      ++next_;
      // An empty file ends the page at once rather than reading on for ever.
    } while (next_ < book_.PhoneRecordCount && row != 3 + kRowsPerPage);
  }

  static std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
  }

  // True while the list goes on.
  bool Step() {
    screenkit::WaitEvent(kit_);
    const bool any_button = in_.MouseButtons != 0;
    const bool left = in_.MouseButtons == 1;
    const int x = in_.MouseX, y = in_.MouseY;
    const bool up_arrow = 571 <= x && x <= 589;
    const bool down_arrow = 601 <= x && x <= 619;
    const bool up = in_.ExtKey == platform::kScanUp;
    const bool down = in_.ExtKey == platform::kScanDown;
    if (in_.Key == screenkit::kKeyEsc) return false;
    if (framed_ == 0 && (up || (any_button && up_arrow && y <= 29))) return true;
    if (framed_ == kRowsPerPage - 1 && (down || (any_button && down_arrow && y <= 29))) {
      return true;
    }
    if (down || (any_button && down_arrow && 16 <= y && y <= 29)) {
      ++framed_;
      screenkit::SelBarDown(kit_, bar_);
      if (!down) kit_.platform.clock.Delay(kClickPauseMs);
      return true;
    }
    if (up || (any_button && up_arrow && 16 <= y && y <= 29)) {
      --framed_;
      screenkit::SelBarUp(kit_, bar_);
      if (!up) kit_.platform.clock.Delay(kClickPauseMs);
      return true;
    }
    const bool enter = in_.Key == screenkit::kKeyEnter;
    if ((enter || (left && 501 <= x && x <= 549)) &&
        book_.CurrentPhoneRecord < book_.PhoneRecordCount) {
      in_.MouseButtons = 0;
      // A row without a card leaves the current card as it was.
      const int64_t picked = int64_t{page_base_} + framed_;
      if (picked < book_.PhoneRecordCount) book_.CurrentPhoneRecord = static_cast<int32_t>(picked);
      return false;
    }
    if (enter || in_.Key == 'l' || in_.Key == 'L' || (left && 451 <= x && x <= 489)) {
      in_.MouseButtons = 0;
      framed_ = 0;
      page_base_ += kRowsPerPage;
      Draw();
      if (next_ >= book_.PhoneRecordCount) return false;
      FillPage();
    }
    return true;
  }

  Phonebook& pb_;
  screenkit::Kit& kit_;
  screenkit::InputState& in_;
  PhonebookFile& book_;
  screenkit::SelectionBar bar_;
  int32_t next_ = 0;       // the next card to read
  int32_t page_base_ = 0;  // the number of the page's first row: 0, 20, 40 ...
  int framed_ = 0;         // the framed row, 0-19
};

}  // namespace

void PhoneList(Phonebook& pb) {
  ListScreen(pb).Run();
}

}  // namespace pw::phonebook
