// labeler: one address label of up to five lines, printed as many times as asked, and kept in
// label files of the current directory.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "screenkit/frame.h"
#include "screenkit/input_field.h"
#include "screenkit/kit.h"
#include "screenkit/selection_bar.h"

namespace pw::labeler {

inline constexpr char kBannerLine[] = "  BUSINESS PLANWICK 6.0  -  address labels";
// The menu bar of the labeler's main screen and of its label screen.
inline constexpr screenkit::MenuButton kLabelerMenu[] = {{10, 60, "Select"},
                                                         {80, 100, "Make Labels"}};

// The label design: eight texts, in the order a label file keeps them. The three numbers are
// kept as typed and read as numbers only when printing.
inline constexpr size_t kDesignTexts = 8;
inline constexpr size_t kLinesOnLabel = 0;
inline constexpr size_t kLinesBetween = 1;
inline constexpr size_t kLabelsToPrint = 2;
inline constexpr size_t kFirstLabelLine = 3;  // label line k (from 1) is text 2 + k
inline constexpr int kLabelLines = 5;
using LabelDesign = std::array<std::string, kDesignTexts>;

// The design's text of label line k (from 1 to kLabelLines).
inline constexpr size_t LabelLineText(int k) {
  return kFirstLabelLine + static_cast<size_t>(k - 1);
}

// "0", "0", "0" and five empty lines.
LabelDesign NewDesign();

// The labeler's state: the kit, the design shown, and the field and bar its screens share.
struct Labeler {
  explicit Labeler(screenkit::Kit& k) : kit(k) {}

  screenkit::Kit& kit;
  LabelDesign design = NewDesign();
  screenkit::FieldState field;
  screenkit::SelectionBar bar;
};

// The labeler's copy of the screen kit.
screenkit::KitVariant LabelerKit();

// The whole program: start, the labeler screen's loop, end.
void RunLabeler(screenkit::Kit& kit);

void DrawLabelerScreen(Labeler& lb);
// Shows the design, lets the user change it and prints it.
void MakeLabel(Labeler& lb);
// Exit Menu, Get Label, Save Label.
void SelectMenu(Labeler& lb);

}  // namespace pw::labeler
