#include "analyzer/analyze/core/analyze_dialog_template.h"

namespace analyze {
namespace {

constexpr AnchorRule Keep(int reference, std::int32_t edge) {
  return {kAnchorOffset, reference, edge};
}

constexpr AnchorRow Row(int id, AnchorRule left, AnchorRule top, AnchorRule right,
                        AnchorRule bottom) {
  return {id, left, top, right, bottom};
}

// A read-out, label or box that moves with the top-right corner of its side's image.
constexpr AnchorRow WithImageCorner(int id, int image) {
  return Row(id, Keep(image, kEdgeRight), Keep(image, kEdgeTop), Keep(image, kEdgeRight),
             Keep(image, kEdgeTop));
}

constexpr std::array<AnchorRow, kRuleCount> kRules = {
    Row(1030, Keep(0, kEdgeLeft), Keep(0, kEdgeTop), Keep(0, kEdgeRight), Keep(0, kEdgeCentreY)),
    Row(1031, Keep(1030, kEdgeLeft), Keep(1030, kEdgeBottom), Keep(1030, kEdgeRight),
        Keep(1030, kEdgeBottom)),
    Row(1065, Keep(1031, kEdgeRight), Keep(1031, kEdgeTop), Keep(1031, kEdgeRight),
        Keep(1031, kEdgeTop)),
    WithImageCorner(1054, 1030),
    WithImageCorner(1055, 1030),
    WithImageCorner(1058, 1030),
    WithImageCorner(1036, 1030),
    WithImageCorner(1033, 1030),
    WithImageCorner(1037, 1030),
    WithImageCorner(1034, 1030),
    WithImageCorner(1038, 1030),
    WithImageCorner(1035, 1030),
    WithImageCorner(1039, 1030),
    WithImageCorner(1032, 1030),
    WithImageCorner(1050, 1030),
    WithImageCorner(1051, 1030),
    WithImageCorner(1060, 1030),
    Row(1040, Keep(0, kEdgeLeft), Keep(0, kEdgeCentreY), Keep(0, kEdgeRight), Keep(0, kEdgeBottom)),
    Row(1041, Keep(1040, kEdgeLeft), Keep(1040, kEdgeBottom), Keep(1040, kEdgeRight),
        Keep(1040, kEdgeBottom)),
    Row(1066, Keep(1041, kEdgeRight), Keep(1041, kEdgeTop), Keep(1041, kEdgeRight),
        Keep(1041, kEdgeTop)),
    WithImageCorner(1056, 1040),
    WithImageCorner(1057, 1040),
    WithImageCorner(1059, 1040),
    WithImageCorner(1046, 1040),
    WithImageCorner(1043, 1040),
    WithImageCorner(1047, 1040),
    WithImageCorner(1044, 1040),
    WithImageCorner(1048, 1040),
    WithImageCorner(1045, 1040),
    WithImageCorner(1049, 1040),
    WithImageCorner(1042, 1040),
    WithImageCorner(1052, 1040),
    WithImageCorner(1053, 1040),
    WithImageCorner(1061, 1040),
    Row(1067, Keep(1030, kEdgeRight), Keep(1030, kEdgeTop), Keep(1030, kEdgeRight),
        Keep(1041, kEdgeBottom)),
    Row(1069, Keep(1030, kEdgeLeft), Keep(0, kEdgeCentreY), Keep(1067, kEdgeRight),
        Keep(0, kEdgeCentreY)),
    Row(1076, Keep(1030, kEdgeRight), Keep(1030, kEdgeTop), Keep(1030, kEdgeRight),
        Keep(1041, kEdgeBottom)),
    Row(1077, Keep(1076, kEdgeLeft), Keep(1076, kEdgeTop), Keep(1076, kEdgeLeft),
        Keep(1076, kEdgeTop)),
    Row(1078, Keep(1076, kEdgeLeft), Keep(1076, kEdgeTop), Keep(1076, kEdgeLeft),
        Keep(1076, kEdgeTop)),
    Row(1068, Keep(1067, kEdgeRight), Keep(0, kEdgeCentreY), Keep(1067, kEdgeRight),
        Keep(0, kEdgeCentreY)),
    Row(2, Keep(0, kEdgeRight), Keep(0, kEdgeBottom), Keep(0, kEdgeRight), Keep(0, kEdgeBottom)),
};

struct Placed {
  int id;
  Rect32 rect;
};

// One side's panel: a frame, six label/value rows and the mode box, from `top` down. The value
// column holds the widest read-out a record allows, "4294967295(4294967295)" (the time and the
// total time are unsigned 32-bit milliseconds), with room to spare.
constexpr int kRowHeight = 18;
constexpr int kRowPitch = 20;
constexpr int kLabelLeft = 330;
constexpr int kLabelRight = 406;
constexpr int kValueLeft = 408;
constexpr int kValueRight = 588;

constexpr Rect32 LabelAt(int top, int row) {
  return {kLabelLeft, top + row * kRowPitch, kLabelRight, top + row * kRowPitch + kRowHeight};
}
constexpr Rect32 ValueAt(int top, int row) {
  return {kValueLeft, top + row * kRowPitch, kValueRight, top + row * kRowPitch + kRowHeight};
}

// Positions at the template size, 640 × 480. The window's vertical centre is at 240.
constexpr Placed kPlaced[] = {
    // Side 1: image, scroll bar with its replay toggle beside it, the panel at the top right.
    {1030, {8, 8, 316, 204}},
    {1031, {8, 210, 232, 228}},
    {1065, {238, 206, 316, 232}},
    {1058, {324, 30, 592, 200}},
    {1054, LabelAt(38, 0)},
    {1055, ValueAt(38, 0)},
    {1036, LabelAt(38, 1)},
    {1033, ValueAt(38, 1)},
    {1037, LabelAt(38, 2)},
    {1034, ValueAt(38, 2)},
    {1038, LabelAt(38, 3)},
    {1035, ValueAt(38, 3)},
    {1039, LabelAt(38, 4)},
    {1032, ValueAt(38, 4)},
    {1050, LabelAt(38, 5)},
    {1051, ValueAt(38, 5)},
    {1060, {kLabelLeft, 164, kValueRight, 190}},
    // Side 2, the same below the centre.
    {1040, {8, 248, 316, 444}},
    {1041, {8, 450, 232, 468}},
    {1066, {238, 446, 316, 472}},
    {1059, {324, 248, 592, 418}},
    {1056, LabelAt(256, 0)},
    {1057, ValueAt(256, 0)},
    {1046, LabelAt(256, 1)},
    {1043, ValueAt(256, 1)},
    {1047, LabelAt(256, 2)},
    {1044, ValueAt(256, 2)},
    {1048, LabelAt(256, 3)},
    {1045, ValueAt(256, 3)},
    {1049, LabelAt(256, 4)},
    {1042, ValueAt(256, 4)},
    {1052, LabelAt(256, 5)},
    {1053, ValueAt(256, 5)},
    {1061, {kLabelLeft, 382, kValueRight, 408}},
    // The panel's frame, the separator between the sides, the speed controls, "Replay both"
    // just above the centre and Close in the bottom-right corner.
    {1067, {320, 4, 636, 474}},
    {1069, {8, 239, 636, 241}},
    {1076, {600, 30, 632, 412}},
    {1077, {408, 8, 518, 24}},
    {1078, {520, 8, 596, 24}},
    {1068, {408, 206, 592, 232}},
    {2, {552, 444, 632, 470}},
};

}  // namespace

const std::array<AnchorRow, kRuleCount>& AnalyzeRuleTable() {
  return kRules;
}

std::optional<Rect32> TemplateRect(int id) {
  for (const Placed& p : kPlaced) {
    if (p.id == id) return p.rect;
  }
  return std::nullopt;
}

bool TemplateClipsSiblings(int id) {
  return id == kSide1.frame || id == kSide2.frame || id == kPanelFrame || id == kSeparator;
}

}  // namespace analyze
