// The text editor pane over any note text, driven by any keys and clicks, in the three panes
// the screens open: no cell outside the note is ever touched.
#include <array>
#include <cstring>

#include "fuzz/fuzz_kit.h"
#include "fuzz/fuzz_target.h"
#include "platform/platform.h"
#include "screenkit/editor_pane.h"

PW_FUZZ_TARGET(editor_pane) {
  if (size < 2) return 0;
  struct Pane {
    int c0, r0, w, h;
  };
  static constexpr Pane kPanes[] = {{9, 9, 50, 15}, {8, 6, 55, 17}, {8, 10, 55, 15}};
  const Pane& pane = kPanes[data[0] % 3];
  const size_t text = std::min<size_t>(data[1], size - 2);
  std::array<uint8_t, pw::screenkit::kBodyCells + 2> cells{};
  cells.front() = cells.back() = 0xA5;  // guards on both sides of the note
  std::memcpy(cells.data() + 1, data + 2, text);
  pw::fuzz::FuzzKit fk(pw::fuzz::KeyScript(data + 2 + text, size - 2 - text));
  try {
    pw::screenkit::EditText(fk.kit(),
                            pw::screenkit::BodyCells(cells.data() + 1, pw::screenkit::kBodyCells),
                            pane.c0, pane.r0, pane.w, pane.h, 0);
  } catch (const pw::platform::Halt&) {
  }
  if (cells.front() != 0xA5 || cells.back() != 0xA5) __builtin_trap();
  return 0;
}
