// The text editor's behaviour as a pure step: its state and one key or click in, the new state
// and what the pane must show out. EditText waits for the events and draws; the step neither
// reads input nor draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screenkit/kit.h"

namespace pw::screenkit {

// The text cells of a note record.
inline constexpr int kBodyCells = 1501;
inline constexpr int kLastTextCell = kBodyCells - 1;
using BodyCells = std::span<uint8_t, kBodyCells>;
using ConstBodyCells = std::span<const uint8_t, kBodyCells>;

// Where the pane lies and how the text is cut into its lines.
struct Pane {
  int c0 = 0;        // the left column, in character units
  int r0 = 0;        // the top row
  int line_len = 1;  // cells a line
  int lines = 1;     // lines shown, never reaching past the last text cell

  int Cell(int line, int k) const { return line * line_len + k; }
  int LineStart(int line) const { return Cell(line, 1); }
};

// The pane of a caller's geometry (width w and height h in character units); none for a
// geometry that holds no cell.
std::optional<Pane> MakePane(int c0, int r0, int w, int h);

struct EditorState {
  std::array<uint8_t, kBodyCells> body{};  // the text; cell 0 carries no character
  int line = 0;                            // the cursor's line: screen row r0 + line
  int q = 1;  // the cursor's column in the line: screen column c0 + q - 1
  bool insert = true;
  std::vector<uint8_t> overflow;  // characters insertions pushed off the line, latest last

  bool operator==(const EditorState&) const = default;
};

// One drawing in the pane or the menu strip.
struct PaneDraw {
  enum class Kind : uint8_t {
    kCells,   // cells of `line` from column `from` on, one for each of `codes`
    kPane,    // every cell of the pane, from the text as the step left it
    kInsOn,   // the "INS" box
    kInsOff,  // the "INS" box painted over
  };
  Kind kind = Kind::kPane;
  int line = 0;
  int from = 1;
  std::string codes;

  bool operator==(const PaneDraw&) const = default;
};

// What an event came to.
enum class EditorOutcome : uint8_t {
  kIgnored,  // a left click: nothing changes and nothing is drawn
  kHandled,  // the cursor is erased where it stood, the drawings made, the cursor drawn anew
  kLeave,    // Esc: the editor ends
};

struct EditorStep {
  EditorState state;
  EditorOutcome outcome = EditorOutcome::kHandled;
  std::vector<PaneDraw> draw;  // in the order they are drawn
};

// One event as WaitEvent left it in `in`.
EditorStep StepEditor(const Pane& pane, EditorState state, const InputState& in);

}  // namespace pw::screenkit
