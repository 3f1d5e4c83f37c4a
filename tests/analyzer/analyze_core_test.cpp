// The analyse window's arithmetic without windows: the anchor layout (template 141 at two sizes,
// the rule kinds, the overlap test, the table check), a side's segments and fitted scale,
// scroll stepping, the replay clock with a tick count the test sets, MulDiv and the speed label.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "analyzer/analyze/core/analyze_dialog_template.h"
#include "analyzer/analyze/core/analyze_stepping.h"
#include "analyzer/analyze/core/control_anchor_layout.h"
#include "analyzer/analyze/core/sign_point_segments.h"
#include "platform/winapi/mul_div.h"
#include "platform/winapi/string_table.h"
#include "tests/support/test_support.h"

namespace {

// ---- Anchor layout ----------------------------------------------------------------------------

using Results = std::vector<ControlAnchorLayout::Result>;

std::map<int, ControlAnchorLayout::Result> ById(const Results& results) {
  std::map<int, ControlAnchorLayout::Result> byId;
  for (const auto& r : results) byId[r.id] = r;
  return byId;
}

ControlAnchorLayout TemplateLayout() {
  ControlAnchorLayout layout;
  EXPECT_TRUE(layout.Init({0, 0, analyze::kTemplateWidth, analyze::kTemplateHeight},
                          analyze::AnalyzeRuleTable(), analyze::TemplateRect));
  return layout;
}

ControlAnchorLayout::ControlState TemplateState(const ControlAnchorLayout& layout,
                                                std::size_t row) {
  return {true, analyze::TemplateClipsSiblings(layout.RowId(row))};
}

TEST(AnalyzeLayout, TemplateSizeKeepsEveryControlWhereTheTemplatePutsIt) {
  const ControlAnchorLayout layout = TemplateLayout();
  ASSERT_EQ(layout.RowCount(), 41u);
  const Results results =
      layout.Compute({0, 0, 640, 480}, [&](std::size_t row) { return TemplateState(layout, row); });
  for (const auto& r : results) {
    EXPECT_EQ(r.rect, *analyze::TemplateRect(r.id)) << r.id;
    EXPECT_FALSE(r.overlapped) << r.id;
  }
}

TEST(AnalyzeLayout, LargerWindowGrowsTheImagesAndMovesThePanel) {
  const ControlAnchorLayout layout = TemplateLayout();
  // 400 wider and 160 higher: the centre moves from 240 to 320.
  const auto got = ById(layout.Compute(
      {0, 0, 1040, 640}, [&](std::size_t row) { return TemplateState(layout, row); }));
  const std::map<int, Rect32> expected = {
      {1030, {8, 8, 716, 284}},      {1031, {8, 290, 632, 308}},   {1065, {638, 286, 716, 312}},
      {1055, {808, 38, 988, 56}},    {1060, {730, 164, 988, 190}}, {1040, {8, 328, 716, 604}},
      {1041, {8, 610, 632, 628}},    {1066, {638, 606, 716, 632}}, {1057, {808, 336, 988, 354}},
      {1061, {730, 462, 988, 488}},  {1067, {720, 4, 1036, 634}},  {1069, {8, 319, 1036, 321}},
      {1076, {1000, 30, 1032, 572}}, {1077, {808, 8, 918, 24}},    {1078, {920, 8, 996, 24}},
      {1068, {808, 286, 992, 312}},  {2, {952, 604, 1032, 630}},
  };
  for (const auto& [id, rect] : expected) {
    ASSERT_TRUE(got.count(id)) << id;
    EXPECT_EQ(got.at(id).rect, rect) << id;
  }
  for (const auto& [id, r] : got) EXPECT_FALSE(r.overlapped) << id;
}

TEST(AnalyzeLayout, RuleKinds) {
  // Parent 200 × 100, made 100 wider and 50 higher.
  const std::map<int, Rect32> initial = {
      {10, {50, 0, 50, 10}},   // zero width at Init, stretched with the parent
      {11, {60, 20, 70, 30}},  // proportional to 10 (whose initial width is 0)
      {12, {41, 20, 46, 30}},  // proportional, left of the reference: truncates toward zero
      {13, {10, 60, 40, 80}},  // moves with the bottom-right corner, keeps its size
      {14, {5, 5, 6, 6}},      // an unknown kind and an unknown edge number
      {15, {-3, 0, 0, 4}},     // centre of a negative span
  };
  const AnchorRow rows[] = {
      {10, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
      {11, {2, 10, 1}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
      {12, {2, 0, 5}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
      {13, {1, 0, 3}, {1, 0, 4}, {3, 0, 0}, {4, 0, 0}},
      {14, {9, 0, 1}, {1, 0, 7}, {0, 0, 0}, {1, 15, 5}},
      {15, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
  };
  // Row 14 names 15, a later row: the table is refused.
  ControlAnchorLayout layout;
  AnchorTableError error;
  auto rectOf = [&](std::int32_t id) -> std::optional<Rect32> {
    auto it = initial.find(id);
    return it == initial.end() ? std::nullopt : std::optional<Rect32>(it->second);
  };
  EXPECT_FALSE(layout.Init({0, 0, 200, 100}, rows, rectOf, &error));
  EXPECT_EQ(error.row, 4u);
  EXPECT_EQ(error.id, 15);
  EXPECT_FALSE(layout.IsReady());
  EXPECT_TRUE(layout.Compute({0, 0, 300, 150}, {}).empty());

  AnchorRow fixed[6];
  std::copy(std::begin(rows), std::end(rows), fixed);
  fixed[4].bottom = {1, 13, 5};
  ASSERT_TRUE(layout.Init({0, 0, 200, 100}, fixed, rectOf));
  const auto got = ById(layout.Compute({0, 0, 300, 150}, {}));
  EXPECT_EQ(got.at(10).rect, (Rect32{50, 0, 150, 10}));
  // e1 + (own - e0) * s1 / s0 with s0 = 0 taken as 1: 50 + 10 * 100 / 1.
  EXPECT_EQ(got.at(11).rect.left, 1050);
  EXPECT_EQ(got.at(11).rect.right, 1060);  // keeps its width of 10
  EXPECT_EQ(got.at(11).rect.bottom, 30);   // keeps its height of 10
  // Parent centre 100 -> 150, width 200 -> 300: 150 + (41 - 100) * 300 / 200 = 150 - 88.5,
  // truncated toward zero.
  EXPECT_EQ(got.at(12).rect.left, 62);
  EXPECT_EQ(got.at(13).rect, (Rect32{110, 110, 140, 130}));
  EXPECT_EQ(got.at(14).rect.left, 0);  // unknown kind
  EXPECT_EQ(got.at(14).rect.top, 5);   // unknown edge numbers give 0 on both sides
  EXPECT_EQ(got.at(14).rect.right, 0);
  // 13's horizontal centre moved from 25 to 125.
  EXPECT_EQ(got.at(14).rect.bottom, 106);

  EXPECT_EQ(AnchorEdgeValue({-3, 0, 0, 4}, kEdgeCentreX), -1);  // -1.5 toward zero
  EXPECT_EQ(AnchorEdgeValue({-3, -5, 0, 0}, kEdgeCentreY), -2);
  EXPECT_EQ(AnchorEdgeExtent({0, 0, 7, 3}, kEdgeCentreY), 3);
  EXPECT_EQ(AnchorEdgeExtent({0, 0, 7, 3}, 0), 0);
}

TEST(AnalyzeLayout, ATableNamingAMissingOrLaterControlIsRefused) {
  const std::map<int, Rect32> initial = {{1, {0, 0, 10, 10}}, {2, {20, 0, 30, 10}}};
  auto rectOf = [&](std::int32_t id) -> std::optional<Rect32> {
    auto it = initial.find(id);
    return it == initial.end() ? std::nullopt : std::optional<Rect32>(it->second);
  };
  struct Case {
    const char* what;
    std::vector<AnchorRow> rows;
    AnchorTableError error;
  };
  const AnchorRule parent{1, 0, 1};
  const std::vector<Case> cases = {
      {"later row",
       {{1, {1, 2, 1}, parent, parent, parent}, {2, parent, parent, parent, parent}},
       {0, 2}},
      {"itself", {{1, parent, {1, 1, 2}, parent, parent}}, {0, 1}},
      {"unknown id", {{1, parent, parent, parent, {2, 7, 4}}}, {0, 7}},
      {"missing control",
       {{1, parent, parent, parent, parent}, {3, parent, parent, parent, parent}},
       {1, 3}},
  };
  for (const Case& c : cases) {
    ControlAnchorLayout layout;
    AnchorTableError error;
    EXPECT_FALSE(layout.Init({0, 0, 100, 100}, c.rows, rectOf, &error)) << c.what;
    EXPECT_EQ(error.row, c.error.row) << c.what;
    EXPECT_EQ(error.id, c.error.id) << c.what;
  }
  // A rule that needs no reference may name anything.
  ControlAnchorLayout layout;
  EXPECT_TRUE(layout.Init({0, 0, 100, 100},
                          std::vector<AnchorRow>{{1, parent, parent, {3, 99, 0}, {4, 99, 0}}},
                          rectOf));
}

TEST(AnalyzeLayout, OverlappingControlVanishesAndComesBack) {
  // 1 stays at the left; 2 keeps its distance from the right edge.
  const std::map<int, Rect32> initial = {{1, {0, 0, 100, 50}}, {2, {110, 0, 150, 50}}};
  const AnchorRule left{1, 0, 1}, right{1, 0, 3}, top{1, 0, 2};
  const AnchorRow rows[] = {{1, left, top, left, top}, {2, right, top, right, top}};
  ControlAnchorLayout layout;
  ASSERT_TRUE(layout.Init({0, 0, 200, 100}, rows,
                          [&](std::int32_t id) { return std::optional<Rect32>(initial.at(id)); }));
  auto pass = [&](int width, ControlAnchorLayout::ControlState first,
                  ControlAnchorLayout::ControlState second) {
    return layout.Compute({0, 0, width, 100},
                          [&](std::size_t row) { return row == 0 ? first : second; });
  };
  const ControlAnchorLayout::ControlState shown{true, false}, hidden{false, false},
      clips{true, true};

  Results r = pass(190, shown, shown);  // 2 starts where 1 ends: touching is no overlap
  EXPECT_EQ(r[1].rect, (Rect32{100, 0, 140, 50}));
  EXPECT_FALSE(r[1].overlapped);
  r = pass(140, shown, shown);
  EXPECT_TRUE(r[1].overlapped);
  EXPECT_EQ(r[1].rect, Rect32{});
  EXPECT_FALSE(r[0].overlapped);  // the earlier control stays
  r = pass(260, shown, shown);
  EXPECT_FALSE(r[1].overlapped);
  EXPECT_EQ(r[1].rect, (Rect32{170, 0, 210, 50}));

  for (auto [first, second] : {std::pair{hidden, shown}, std::pair{clips, shown},
                               std::pair{shown, hidden}, std::pair{shown, clips}}) {
    r = pass(140, first, second);
    EXPECT_FALSE(r[1].overlapped);
    EXPECT_EQ(r[1].rect, (Rect32{50, 0, 90, 50}));
  }
}

// ---- Segments and scale -----------------------------------------------------------------------

_tagSIGPOINTDATA P(int x, int y, int pressure, std::uint32_t time) {
  return {x, y, pressure, time};
}

TEST(SignPointSegments, SplitsAtPenUpPoints) {
  const std::vector<_tagSIGPOINTDATA> points = {P(100, 200, 5, 1000), P(110, 210, 6, 1004),
                                                P(120, 220, 0, 1008), P(130, 230, 7, 1012),
                                                P(140, 240, 0, 1016), P(150, 260, 8, 1020)};
  SignPointSegments s;
  float scale = -1.0f;
  s.SetPoints(points.data(), points.size(), &scale);
  ASSERT_EQ(s.GetPointCount(), 6);
  std::vector<int> segments;
  std::vector<std::uint32_t> times;
  for (const auto& p : s.Points()) {
    segments.push_back(p.segment);
    times.push_back(p.time);
  }
  // Points before the first pen-up carry -1 but count toward the first segment's length.
  EXPECT_EQ(segments, (std::vector<int>{-1, -1, 0, 0, 1, 1}));
  EXPECT_EQ(std::vector<int>(s.SegmentLengths().begin(), s.SegmentLengths().end()),
            (std::vector<int>{4, 2}));
  EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 4, 8, 12, 16, 20}));
  EXPECT_EQ(s.GetTotalTime(), 20u);
  EXPECT_EQ(s.GetCurrentPoint(), 0);
  EXPECT_FLOAT_EQ(scale, static_cast<float>(1000.0 / 60.0));  // y extent 60 wins over x's 50

  _tagSIGPOINTDATA record;
  int number = -7;
  ASSERT_TRUE(s.SelectPoint(3, &record, &number));
  EXPECT_EQ(record, P(130, 230, 7, 12));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(s.GetCurrentSegment(), 0);
  const _tagSIGPOINTDATA sentinel = P(-1, -1, -1, 1);
  for (int index : {-1, 6, 1000}) {
    record = sentinel;
    number = -7;
    EXPECT_FALSE(s.SelectPoint(index, &record, &number));
    EXPECT_EQ(record, sentinel);
    EXPECT_EQ(number, -7);
    EXPECT_EQ(s.GetCurrentPoint(), 3);
  }

  // Null changes nothing; no points empties the content and writes no scale.
  s.SetPoints(nullptr, 5, &scale);
  EXPECT_EQ(s.GetPointCount(), 6);
  scale = -1.0f;
  s.SetPoints(points.data(), 0, &scale);
  EXPECT_EQ(s.GetPointCount(), 0);
  EXPECT_EQ(s.GetCurrentPoint(), -1);
  EXPECT_EQ(s.GetSegmentCount(), 1);
  EXPECT_EQ(s.SegmentLengths()[0], 0);
  EXPECT_EQ(scale, -1.0f);

  // A signature that starts with a pen-up point has no segment -1.
  const std::vector<_tagSIGPOINTDATA> penUpFirst = {P(0, 5, 0, 0), P(1, 5, 3, 5), P(2, 5, 0, 10),
                                                    P(3, 5, 1, 15)};
  s.SetPoints(penUpFirst.data(), penUpFirst.size(), &scale);
  EXPECT_EQ(s.Points()[1].segment, 0);
  EXPECT_EQ(s.Points()[3].segment, 1);
  EXPECT_EQ(s.GetSegmentCount(), 2);
  EXPECT_FLOAT_EQ(scale, static_cast<float>(1000.0 / 3.0));  // no height: 1000 / 0 is larger
}

std::vector<CSigPointSegmentData> Content(const std::vector<_tagSIGPOINTDATA>& points) {
  SignPointSegments s;
  s.SetPoints(points.data(), points.size(), nullptr);
  return {s.Points().begin(), s.Points().end()};
}

TEST(ImageFit, FitsTheLargerExtentWithinTheMargin) {
  const auto box = Content({P(0, 0, 0, 0), P(400, 100, 5, 4)});
  ImageFit fit = ComputeImageFit(box, 440, 240, {});
  EXPECT_DOUBLE_EQ(fit.scale, 1.0);  // x: 400 / 400, y: 200 / 100
  EXPECT_EQ(fit.Map(P(0, 0, 0, 0)), (ImagePoint{20, 70}));
  EXPECT_EQ(fit.Map(P(400, 100, 0, 0)), (ImagePoint{420, 170}));

  // No width: the height decides; the signature sits in the middle.
  fit = ComputeImageFit(Content({P(50, 0, 0, 0), P(50, 100, 5, 4)}), 440, 240, {});
  EXPECT_DOUBLE_EQ(fit.scale, 2.0);
  EXPECT_EQ(fit.Map(P(50, 100, 0, 0)), (ImagePoint{220, 220}));

  // One position: no finite scale, the point goes to the centre.
  for (bool fullScaling : {true, false}) {
    const ImageScaleInputs inputs{fullScaling, 1, std::numeric_limits<float>::infinity(), 2.5f};
    fit = ComputeImageFit(Content({P(7, 9, 0, 0), P(7, 9, 5, 4)}), 440, 240, inputs);
    EXPECT_EQ(fit.scale, 0.0);
    EXPECT_EQ(fit.Map(P(7, 9, 0, 0)), (ImagePoint{220, 120}));
  }
}

TEST(ImageFit, WithoutFullScalingTheSmallerSignatureKeepsItsRelativeSize) {
  const auto narrow = Content({P(0, 0, 0, 0), P(200, 100, 5, 4)});  // out scale 5
  const auto wide = Content({P(0, 0, 0, 0), P(400, 100, 5, 4)});    // out scale 2.5
  const ImageScaleInputs side1{false, 1, 5.0f, 2.5f};
  const ImageScaleInputs side2{false, 2, 5.0f, 2.5f};
  // Side 1 at its whole-image scale times 2.5 / 5, side 2 fills its image.
  EXPECT_DOUBLE_EQ(ComputeImageFit(narrow, 440, 240, side1).scale, 2.2 * 0.5);
  EXPECT_DOUBLE_EQ(ComputeImageFit(wide, 440, 240, side2).scale, 1.0);
  // The other way round.
  EXPECT_DOUBLE_EQ(ComputeImageFit(narrow, 440, 240, {false, 2, 2.5f, 5.0f}).scale, 1.1);
  EXPECT_DOUBLE_EQ(ComputeImageFit(wide, 440, 240, {false, 1, 2.5f, 5.0f}).scale, 1.0);
  // Equal scales, or a side without points, fit each image.
  EXPECT_DOUBLE_EQ(ComputeImageFit(narrow, 440, 240, {false, 1, 5.0f, 5.0f}).scale, 2.0);
  EXPECT_DOUBLE_EQ(ComputeImageFit(narrow, 440, 240, {false, 1, 5.0f, 0.0f}).scale, 2.0);
}

TEST(ImageFit, ExtremeCoordinatesStayDefined) {
  const auto far =
      Content({P(INT32_MIN, INT32_MIN, 0, 0), P(INT32_MAX, INT32_MAX, 5, 4), P(0, 0, 5, 8)});
  const ImageFit fit = ComputeImageFit(far, 440, 240, {});
  EXPECT_TRUE(std::isfinite(fit.scale));
  const ImagePoint last = fit.Map(P(INT32_MAX, INT32_MAX, 0, 0));
  EXPECT_GE(last.x, 20);
  EXPECT_LE(last.x, 420);
  EXPECT_LE(last.y, 220);
}

// ---- Scroll stepping --------------------------------------------------------------------------

TEST(AnalyzeStepping, ScrollRequests) {
  struct Case {
    int code, position, count, track;
    std::optional<std::int64_t> change;
    std::optional<int> next;
  };
  const Case cases[] = {
      {SB_LINELEFT, 0, 20, 0, 0, std::nullopt},
      {SB_LINELEFT, 5, 20, 0, -1, 4},
      {SB_LINERIGHT, 19, 20, 0, 0, std::nullopt},
      {SB_LINERIGHT, 5, 20, 0, 1, 6},
      {SB_PAGELEFT, 3, 20, 0, -10, 0},
      {SB_PAGERIGHT, 17, 20, 0, 10, 19},  // n - 3 moves to n - 1
      {SB_PAGERIGHT, 19, 20, 0, 0, std::nullopt},
      {SB_THUMBTRACK, 3, 20, 10, 7, 10},  // dragging selects as it goes
      {SB_THUMBPOSITION, 3, 20, 10, 7, 10},
      {SB_THUMBTRACK, 3, 20, 3, 0, std::nullopt},
      {SB_LEFT, 7, 20, 0, -7, 0},
      {SB_LEFT, 0, 20, 0, 0, std::nullopt},
      {SB_RIGHT, 7, 20, 0, 12, 19},
      {SB_ENDSCROLL, 7, 20, 0, std::nullopt, std::nullopt},
      {99, 7, 20, 0, std::nullopt, std::nullopt},
      // A side without points never selects anything.
      {SB_THUMBTRACK, -1, 0, 0, 1, std::nullopt},
      {SB_LINERIGHT, -1, 0, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto change = ScrollChange(c.code, c.position, c.count, c.track);
    EXPECT_EQ(change, c.change) << c.code << " at " << c.position;
    if (change) {
      EXPECT_EQ(SteppedPosition(c.position, *change, c.count), c.next)
          << c.code << " at " << c.position;
    }
  }
}

// ---- Replay ---------------------------------------------------------------------------------

TEST(AnalyzeStepping, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(15, 5, 10), 8);
  EXPECT_EQ(MulDiv(-15, 5, 10), -8);
  EXPECT_EQ(MulDiv(14, 5, 10), 7);
  EXPECT_EQ(MulDiv(7, 3, -2), -11);
  EXPECT_EQ(MulDiv(1, 5, 10), 1);
  EXPECT_EQ(MulDiv(3, 4, 0), -1);
  EXPECT_EQ(MulDiv(INT32_MAX, 2, 1), -1);
  EXPECT_EQ(MulDiv(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(AnalyzeStepping, ReplayClockFollowsTheTickCountAtTheChosenRate) {
  struct Tick {
    std::uint32_t now;
    std::uint32_t replayTime;
  };
  struct Case {
    int speed;
    std::vector<Tick> ticks;
  };
  const Case cases[] = {
      {0, {{1010, 10}, {1025, 25}, {1025, 25}}},
      // Half speed: 15 ms add 15 - MulDiv(15, 5, 10) = 7; 10 ms add 5; 1 ms adds nothing.
      {5, {{1015, 7}, {1025, 12}, {1026, 12}}},
      {3, {{1010, 7}, {1020, 14}}},
      {9, {{1010, 1}, {1030, 3}}},
      // Pause: the replay time stands still.
      {10, {{1050, 0}, {9000, 0}}},
  };
  for (const Case& c : cases) {
    ReplayClock clock;
    clock.Start(1000);
    for (const Tick& t : c.ticks) {
      EXPECT_FALSE(AdvanceReplayClock(clock, t.now, c.speed, 10, 100000)) << c.speed;
      EXPECT_EQ(clock.replayTime, t.replayTime) << "speed " << c.speed << " at " << t.now;
      EXPECT_EQ(clock.lastTick, t.now);
    }
  }

  // The replay ends once its time passes the total time (reaching it is not enough).
  ReplayClock clock;
  clock.Start(0);
  EXPECT_FALSE(AdvanceReplayClock(clock, 20, 0, 10, 20));
  EXPECT_TRUE(clock.IsRunning());
  EXPECT_TRUE(AdvanceReplayClock(clock, 21, 0, 10, 20));
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(clock.replayTime, kNotReplaying);
  EXPECT_EQ(clock.lastTick, 0u);

  // The tick count wraps after 49.7 days; the interval stays right.
  clock.Start(0xFFFFFFF6u);
  EXPECT_FALSE(AdvanceReplayClock(clock, 4, 0, 10, 1000));
  EXPECT_EQ(clock.replayTime, 14u);
}

// ---- Speed label ------------------------------------------------------------------------------

class SpeedLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallStringTable("2050\tRealtime\tEchtzeit\n2052\tPause\tPause\n"));
    SetLanguage(Language::English);
  }
  void TearDown() override { SetLanguage(Language::English); }
};

TEST_F(SpeedLabel, TextAndColour) {
  const std::pair<int, const char*> texts[] = {{0, "Realtime"}, {1, "x 0.90"}, {3, "x 0.70"},
                                               {5, "x 0.50"},   {9, "x 0.10"}, {10, "Pause"}};
  for (const auto& [speed, text] : texts) EXPECT_EQ(SpeedLabelText(speed), text) << speed;
  EXPECT_EQ(ClampSpeed(-3), 0);
  EXPECT_EQ(ClampSpeed(14), 10);
  EXPECT_EQ(SpeedLabelColour(0), MakeColorRef(0, 0, 255));
  EXPECT_EQ(SpeedLabelColour(10), MakeColorRef(255, 0, 0));
  EXPECT_EQ(SpeedLabelColour(4), MakeColorRef(0, 0, 0));
  SetLanguage(Language::German);
  EXPECT_EQ(SpeedLabelText(0), "Echtzeit");
}

TEST_F(SpeedLabel, KeepsTheDecimalPointUnderAGermanLocale) {
  testsupport::ScratchDir scratch("analyze_locale");
  ASSERT_TRUE(testsupport::UseGermanLocale(scratch.path())) << "no German locale could be made";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.2f", 0.7);
  ASSERT_STREQ(buffer, "0,70") << "the German locale is not in effect";
  EXPECT_EQ(SpeedLabelText(3), "x 0.70");
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace
