// The 3D views on a real (Mesa) OpenGL context under Xvfb: what a frame puts on screen, the
// clear colour, the font lists, the GL information, the lasso on the view's own matrices and
// a context that cannot run legacy GL.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "glview/opengl_wnd.h"
#include "glview/scatter_graph.h"
#include "glview/selectable_scatter_graph.h"
#include "signature_fixture.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace {

using glviewtest::FakeOwner;
using glviewtest::ViewPoints;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "glview_gl_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
    ++count;
  }
};

bool IsYellow(QRgb c) {
  return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
}
// The axes' grey, 0.7 of full intensity.
bool IsGrey(QRgb c) {
  return std::abs(qRed(c) - 179) <= 3 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}
bool IsWhite(QRgb c) {
  return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

template <typename Pred>
Box Find(const QImage& image, Pred pred) {
  Box box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (pred(image.pixel(x, y))) box.Add(x, y);
    }
  }
  return box;
}

// Collects what the views report instead of showing message boxes.
class GlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages_.clear();
    COpenGLWnd::SetMessageSink([this](const QString& text) { messages_.push_back(text); });
  }
  void TearDown() override { COpenGLWnd::SetMessageSink(nullptr); }

  // Shows the view at the test size and waits until it is on screen.
  static void ShowView(QWidget& view) {
    view.resize(kWidth, kHeight);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  std::vector<QString> messages_;
};

// A view as the analyser's main dialog sets it up.
struct DialogView {
  FakeOwner owner;
  ViewPoints input;
  std::unique_ptr<CGLSelectableScatterGraph> view;
  float scale = -1.0f;

  explicit DialogView(int points) {
    input = glviewtest::LoadSide(glviewtest::SyntheticSignature(points), owner);
    view = std::make_unique<CGLSelectableScatterGraph>(1, &owner);
    view->SetReferenceSize(kWidth, kHeight);
    view->SetPointSize(3.0f);
    view->SetPoints(input.count(), glviewtest::kTraceColour, input.points.data(), &scale,
                    input.colours.data());
    owner.common_scale = scale;
  }
};

TEST_F(GlViewTest, LoadedSignatureDrawsYellowTraceInsideGreyAxes) {
  DialogView d(2000);
  ASSERT_GE(d.input.count(), 1900);
  ASSERT_GT(d.owner.side1, 0);  // the record wrote the side maximum the view reads
  ShowView(*d.view);
  ASSERT_TRUE(d.view->HasContext());
  EXPECT_TRUE(messages_.empty());
  EXPECT_GT(d.scale, 0.0f);

  const QImage image = d.view->grabFramebuffer();
  ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
  const Box yellow = Find(image, IsYellow);
  const Box grey = Find(image, IsGrey);
  ASSERT_GT(yellow.count, 1000);
  ASSERT_GT(grey.count, 200);
  EXPECT_GE(yellow.left, grey.left);
  EXPECT_LE(yellow.right, grey.right);
  EXPECT_GE(yellow.top, grey.top);
  EXPECT_LE(yellow.bottom, grey.bottom);
  // The trace fills the cube's width: it spans most of the axes' extent.
  EXPECT_GT(yellow.right - yellow.left, (grey.right - grey.left) * 6 / 10);
  // A record per point is kept for the frame.
  EXPECT_EQ(static_cast<int>(d.view->GetRecords().size()), d.input.count());

  // The next frame is the same: the painter pass leaves the scene's state as it found it.
  const QImage again = d.view->grabFramebuffer();
  EXPECT_EQ(Find(again, IsYellow).count, yellow.count);
  EXPECT_EQ(Find(again, IsGrey).count, grey.count);
}

TEST_F(GlViewTest, BundledSampleDrawsYellowTraceInsideGreyAxes) {
  // The analyser's road: the .sdb's bytes parsed and loaded for side 1, then handed over.
  std::vector<std::uint8_t> blob =
      testsupport::ReadFile(std::string(testpaths::kSourceDir) + "/samples/signature-b.sdb");
  ASSERT_FALSE(blob.empty());
  FakeOwner owner;
  CRawData record(1, &owner);
  const auto points = record.ParseBlob(blob);
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(record.LoadPoints(*points, false), 0);
  ViewPoints input = glviewtest::PointsForView(record);
  ASSERT_GE(input.count(), 8);

  CGLSelectableScatterGraph view(1, &owner);
  view.SetReferenceSize(kWidth, kHeight);
  view.SetPointSize(3.0f);
  float scale = 0.0f;
  view.SetPoints(input.count(), glviewtest::kTraceColour, input.points.data(), &scale,
                 input.colours.data());
  EXPECT_GE(view.GetRanges().z.maximum, static_cast<float>(owner.side1));
  view.SetRotation(20.0f, -25.0f);
  ShowView(view);
  const QImage image = view.grabFramebuffer();
  const Box yellow = Find(image, IsYellow);
  const Box grey = Find(image, IsGrey);
  ASSERT_GT(yellow.count, 500);
  EXPECT_GE(yellow.left, grey.left);
  EXPECT_LE(yellow.right, grey.right);
  EXPECT_GE(yellow.top, grey.top);
  EXPECT_LE(yellow.bottom, grey.bottom);
}

TEST_F(GlViewTest, SevenPointsDrawOnlyTheAxes) {
  DialogView d(7);
  ASSERT_EQ(d.input.count(), 7);
  ShowView(*d.view);
  const QImage image = d.view->grabFramebuffer();
  EXPECT_EQ(Find(image, IsYellow).count, 0);
  EXPECT_GT(Find(image, IsGrey).count, 200);

  DialogView eight(8);
  ASSERT_EQ(eight.input.count(), 8);
  ShowView(*eight.view);
  EXPECT_GT(Find(eight.view->grabFramebuffer(), IsYellow).count, 0);
}

TEST_F(GlViewTest, BackgroundColourIsTheClearColour) {
  DialogView d(500);
  // Set before the window has a context: kept and applied once it has one.
  d.view->SetBackgroundColor(MakeColorRef(0, 128, 255));
  ShowView(*d.view);
  QImage image = d.view->grabFramebuffer();
  const QRgb corner = image.pixel(2, 2);
  EXPECT_EQ(qRed(corner), 0);
  EXPECT_NEAR(qGreen(corner), 128, 1);
  EXPECT_EQ(qBlue(corner), 255);

  ASSERT_TRUE(d.view->MakeCurrent());
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  d.view->ReleaseCurrent();
  EXPECT_FLOAT_EQ(clear[0], 0.0f);
  EXPECT_FLOAT_EQ(clear[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(clear[2], 1.0f);
  EXPECT_FLOAT_EQ(clear[3], 1.0f);

  d.view->SetBackgroundColor(MakeColorRef(255, 255, 255));
  image = d.view->grabFramebuffer();
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

// A window whose context already holds a list with an id in the font range when it builds its
// fonts.
class TakenIdWindow : public COpenGLWnd {
 protected:
  void OnCreateGL() override {
    COpenGLWnd::OnCreateGL();
    glNewList(1100, GL_COMPILE);
    glEndList();
    CreateFontLists();
  }
};

TEST_F(GlViewTest, FontBaseMovesPastATakenListId) {
  TakenIdWindow window;
  ShowView(window);
  ASSERT_TRUE(window.HasContext());
  EXPECT_TRUE(window.FontsReady());
  EXPECT_EQ(window.GetFontListBase(), 1256u);
  ASSERT_TRUE(window.MakeCurrent());
  EXPECT_TRUE(glIsList(1256));
  EXPECT_TRUE(glIsList(1256 + 254));
  window.ReleaseCurrent();
}

TEST_F(GlViewTest, ViewsSharingListsGetTheirOwnFontRanges) {
  // Widgets of one window share their display lists, so the second view's fonts move on.
  QWidget dialog;
  dialog.resize(2 * kWidth, kHeight);
  FakeOwner owner;
  auto* first = new CGLScatterGraph(1, &owner, &dialog);
  auto* second = new CGLScatterGraph(2, &owner, &dialog);
  first->setGeometry(0, 0, kWidth, kHeight);
  second->setGeometry(kWidth, 0, kWidth, kHeight);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  first->grabFramebuffer();
  second->grabFramebuffer();
  ASSERT_TRUE(first->FontsReady());
  ASSERT_TRUE(second->FontsReady());
  EXPECT_NE(first->GetFontListBase(), second->GetFontListBase());
  EXPECT_EQ(first->GetFontListBase() % 256, 1000u % 256);
  EXPECT_EQ(second->GetFontListBase() % 256, 1000u % 256);

  // A view that goes takes its fonts with it: the ids are free for the next one.
  const std::uint32_t freed = first->GetFontListBase();
  delete first;
  auto* third = new CGLScatterGraph(1, &owner, &dialog);
  third->setGeometry(0, 0, kWidth, kHeight);
  third->show();
  third->grabFramebuffer();
  ASSERT_TRUE(third->FontsReady());
  EXPECT_EQ(third->GetFontListBase(), freed);
}

TEST_F(GlViewTest, InfoReportsTheSoftwareRenderer) {
  DialogView d(100);
  ShowView(*d.view);
  const QString renderer = d.view->GetGLInfo(1);
  ASSERT_FALSE(renderer.isEmpty());
  EXPECT_FALSE(d.view->GetGLInfo(0).isEmpty());
  EXPECT_FALSE(d.view->GetGLInfo(2).isEmpty());
  if (renderer.contains(QStringLiteral("llvmpipe")) ||
      renderer.contains(QStringLiteral("softpipe"))) {
    EXPECT_EQ(d.view->GetGLInfo(3), QStringLiteral("Not Accelerated (Software)"));
  }
  EXPECT_EQ(d.view->GetGLInfo(5), QStringLiteral("Not Available"));
  EXPECT_EQ(d.view->GetGLInfo(-1), QStringLiteral("Not Available"));
}

QMouseEvent MouseEvent(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const QPointF local(at);
  return QMouseEvent(type, local, local, Qt::LeftButton, buttons, Qt::NoModifier);
}

TEST_F(GlViewTest, DraggingTurnsTheScene) {
  DialogView d(2000);
  ShowView(*d.view);
  const Box before = Find(d.view->grabFramebuffer(), IsGrey);

  auto press = MouseEvent(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  QApplication::sendEvent(d.view.get(), &press);
  EXPECT_TRUE(d.view->IsDragging());
  auto move = MouseEvent(QEvent::MouseMove, {130, 100}, Qt::LeftButton);
  QApplication::sendEvent(d.view.get(), &move);
  auto release = MouseEvent(QEvent::MouseButtonRelease, {130, 100}, Qt::NoButton);
  QApplication::sendEvent(d.view.get(), &release);
  EXPECT_FALSE(d.view->IsDragging());
  EXPECT_FLOAT_EQ(d.view->GetRotationY(), 10.0f);
  EXPECT_FLOAT_EQ(d.view->GetRotationX(), 0.0f);

  // Turned about y, the cube's outline on screen changes.
  const Box after = Find(d.view->grabFramebuffer(), IsGrey);
  EXPECT_TRUE(after.left != before.left || after.right != before.right);
  EXPECT_GT(Find(d.view->grabFramebuffer(), IsYellow).count, 1000);
}

TEST_F(GlViewTest, LassoZoomsToTheLeftOfTheTrace) {
  DialogView d(2000);
  ShowView(*d.view);
  const ScatterRanges before = d.view->GetRanges();

  // The cube's middle on screen, from the axes drawn.
  const Box axes = Find(d.view->grabFramebuffer(), IsGrey);
  const int middle = (axes.left + axes.right) / 2;

  d.view->EnableLasso();
  EXPECT_FALSE(d.view->IsRotationEnabled());
  // A rectangle over the left half of the cube, drawn as the user drags it.
  d.view->OnLButtonDown(0, 0);
  d.view->OnMouseMove(middle, 0);
  d.view->OnMouseMove(middle, kHeight - 1);
  d.view->OnLButtonUp(0, kHeight - 1);
  EXPECT_FALSE(d.view->IsLassoMode());
  EXPECT_EQ(d.view->GetLasso().size(), 4u);
  // The closed lasso is drawn over the scene in white.
  EXPECT_GT(Find(d.view->grabFramebuffer(), IsWhite).count, 100);

  EXPECT_TRUE(d.view->ApplySelection());
  const ScatterRanges after = d.view->GetRanges();
  EXPECT_TRUE(d.view->IsRotationEnabled());
  EXPECT_TRUE(d.view->GetLasso().empty());
  EXPECT_EQ(after.x.auto_range, 0);
  EXPECT_GE(after.x.minimum, before.x.minimum);
  EXPECT_LT(after.x.maximum, before.x.maximum * 0.65f);
  EXPECT_GT(after.x.maximum, before.x.maximum * 0.35f);
  EXPECT_GE(after.z.maximum, static_cast<float>(d.owner.side1));
  EXPECT_GT(Find(d.view->grabFramebuffer(), IsYellow).count, 1000);
}

TEST_F(GlViewTest, ResetWithoutLassoKeepsTheRanges) {
  DialogView d(2000);
  ShowView(*d.view);
  const ScatterRanges before = d.view->GetRanges();
  EXPECT_TRUE(d.view->ApplySelection());
  d.view->SetRotation(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(d.view->GetRanges().x.maximum, before.x.maximum);
  EXPECT_EQ(d.view->GetRanges().x.auto_range, 1);
  EXPECT_TRUE(d.view->IsRotationEnabled());

  // Releasing the button outside lasso mode only ends a rotation drag.
  d.view->OnLButtonDown(10, 10);
  d.view->OnLButtonUp(20, 20);
  EXPECT_TRUE(d.view->GetLasso().empty());
  EXPECT_FALSE(d.view->IsDragging());
}

TEST_F(GlViewTest, PlainViewDrawsItsDiagonalOverTheScene) {
  FakeOwner owner;
  CGLScatterGraph view(1, &owner);
  ShowView(view);
  const QImage image = view.grabFramebuffer();
  EXPECT_TRUE(IsWhite(image.pixel(kWidth / 2, kHeight / 2)));
  EXPECT_GT(Find(image, IsWhite).count, kWidth / 2);
}

TEST_F(GlViewTest, CopyToClipboardPlacesTheImage) {
  DialogView d(500);
  ShowView(*d.view);
  ASSERT_TRUE(d.view->CopyToClipboard());
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(kWidth, kHeight));
  EXPECT_GT(Find(copied, IsYellow).count, 0);
}

// Counts the GL and painter passes of a window.
class CountingWindow : public COpenGLWnd {
 public:
  int gl_passes = 0;
  int painter_passes = 0;
  COpenGLWnd* paint_inside = nullptr;

 protected:
  void OnDrawGL() override {
    ++gl_passes;
    if (paint_inside != nullptr) {
      paint_inside->grabFramebuffer();  // another window paints in the middle of this one
      makeCurrent();
    }
  }
  void OnDrawGDI(QPainter&) override { ++painter_passes; }
};

TEST_F(GlViewTest, PaintInsideAnotherWindowsPaintOnlyDrawsThePainterLayer) {
  CountingWindow inner;
  CountingWindow outer;
  ShowView(inner);
  ShowView(outer);
  inner.grabFramebuffer();
  const int inner_gl = inner.gl_passes;
  const int inner_painter = inner.painter_passes;
  ASSERT_GT(inner_gl, 0);
  outer.paint_inside = &inner;
  outer.grabFramebuffer();
  EXPECT_EQ(inner.gl_passes, inner_gl);
  EXPECT_GT(inner.painter_passes, inner_painter);
  EXPECT_FALSE(COpenGLWnd::IsPainting());
}

TEST_F(GlViewTest, ContextWithoutLegacyGLIsReportedAndDrawsNothing) {
  DialogView d(500);
  d.view->ensurePolished();  // the view has chosen its format
  QSurfaceFormat core = d.view->format();
  core.setVersion(3, 3);
  core.setProfile(QSurfaceFormat::CoreProfile);
  d.view->setFormat(core);
  d.view->resize(kWidth, kHeight);
  d.view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.view.get()));
  d.view->grabFramebuffer();
  QTest::qWait(50);
  EXPECT_FALSE(d.view->HasContext());
  ASSERT_FALSE(messages_.empty());
  EXPECT_TRUE(messages_.front() ==
                  QStringLiteral("SetPixelFormat failed (no OpenGL compatible video mode)") ||
              messages_.front() == QStringLiteral("ChoosePixelFormat failed"))
      << messages_.front().toStdString();
  // Nothing to draw with: the window's operations do nothing.
  EXPECT_FALSE(d.view->MakeCurrent());
  EXPECT_FALSE(d.view->CreateFontLists());
  EXPECT_FALSE(d.view->CopyToClipboard());
}

}  // namespace
