// The writing-dynamics window offscreen, opened by the main dialog's "Visualize": each side's
// signature drawn at once in its own control, a side without a signature left as it was, a
// side whose blob gives no signature refused with its message, the legend, the smallest size,
// and the close button that only hides the window.

#include "analyzer/dynamic_dlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "analyzer/app_icon.h"
#include "analyzer/orbitrace_dlg.h"
#include "platform/controls/signature_view.h"
#include "support/test_paths.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Sample(const char* name) {
  return (fs::path(testpaths::kSourceDir) / "samples" / name).string();
}

class WritingDynamics : public ::testing::Test {
 protected:
  WritingDynamics() : scratch_("dynamics") {
    dlg_ = std::make_unique<COrbitraceDlg>(nullptr, &file_, prompts_);
    EXPECT_TRUE(dlg_->OnInitDialog());
    dlg_->resize(900, 600);
    dlg_->show();
  }

  void Import(int side, const std::string& file) {
    prompts_.AnswerFile(file);
    dlg_->ImportSignData(side);
  }

  void Visualize() { dlg_->findChild<QPushButton*>("1008")->click(); }

  int Points(const std::string& file) {
    CScrivane probe;
    probe.SetSignData(testsupport::ReadFile(file));
    return probe.PointCount();
  }

  testsupport::ScratchDir scratch_;
  std::string file_;
  testsupport::ScriptedPrompts prompts_;
  std::unique_ptr<COrbitraceDlg> dlg_;
};

TEST_F(WritingDynamics, EachSideInItsOwnControlDrawnAtOnce) {
  Import(1, Sample("signature-a.sdb"));
  Visualize();
  CDynamicDlg* window = dlg_->DynamicDialog();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Writing dynamics");
  EXPECT_EQ(window->findChild<QLabel*>("1022")->text(), "Pressure - green / Speed - red");
  // Only side 1 is filled: control 1011 draws it whole, control 1012 stays empty.
  CScrivane* view1 = window->findChild<CScrivane*>("1011");
  CScrivane* view2 = window->findChild<CScrivane*>("1012");
  ASSERT_EQ(view1, window->View(1));
  ASSERT_EQ(view2, window->View(2));
  EXPECT_EQ(view1->PointCount(), Points(Sample("signature-a.sdb")));
  EXPECT_EQ(view1->DrawnIndex(), view1->PointCount() - 1);
  EXPECT_FALSE(view1->IsDrawing());
  EXPECT_FALSE(view2->HasSignature());
  EXPECT_TRUE(window->SideBlob(2).empty());
  // Its small icon is the application's, the main dialog's too.
  const QImage icon = window->windowIcon().pixmap(16, 16).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon, orbitrace::OrbitraceIcon().pixmap(16, 16).toImage());
  EXPECT_EQ(dlg_->windowIcon().pixmap(16, 16).toImage(), icon);
  // It starts over the main dialog, 5 pixels beyond it on every side.
  EXPECT_EQ(window->pos(), dlg_->frameGeometry().topLeft() - QPoint(5, 5));

  // Both sides, then side 1 replaced: each control shows its side's latest signature.
  Import(2, Sample("signature-b.sdb"));
  Visualize();
  EXPECT_EQ(dlg_->DynamicDialog(), window);
  EXPECT_EQ(view2->PointCount(), Points(Sample("signature-b.sdb")));
  Import(1, Sample("signature-a2.sdb"));
  Visualize();
  EXPECT_EQ(view1->PointCount(), Points(Sample("signature-a2.sdb")));
  EXPECT_EQ(window->SideBlob(1), testsupport::ReadFile(Sample("signature-a2.sdb")));
  EXPECT_TRUE(prompts_.messageTexts().empty());

  // Close hides the window; the next Visualize shows the same one again.
  window->findChild<QPushButton*>("1")->click();
  EXPECT_FALSE(window->isVisible());
  Visualize();
  EXPECT_EQ(dlg_->DynamicDialog(), window);
  EXPECT_TRUE(window->isVisible());

  // It cannot be made smaller than 508 x 257.
  EXPECT_EQ(window->minimumSize(), QSize(508, 257));
}

TEST_F(WritingDynamics, ASideWhoseBlobGivesNoSignatureIsRefused) {
  std::vector<std::uint8_t> v11 = testsupport::ReadFile(Sample("signature-b.sdb"));
  v11[0] = 11;
  const std::string version11 = (scratch_ / "v11.sdb").string();
  testsupport::WriteFile(version11, v11);
  Import(1, Sample("signature-a.sdb"));
  Import(2, version11);
  prompts_.clear();
  Visualize();
  EXPECT_EQ(prompts_.messageTexts(), std::vector<std::string>{"2.SafeArray2Buffer failed!"});
  EXPECT_EQ(prompts_.shown()[0].type, MB_ICONERROR);
  ASSERT_NE(dlg_->DynamicDialog(), nullptr);
  EXPECT_FALSE(dlg_->DynamicDialog()->isVisible());
  EXPECT_FALSE(dlg_->DynamicDialog()->View(1)->HasSignature());
}

}  // namespace
