#include "analyzer/dynamic_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyzer/app_icon.h"
#include "platform/controls/signature_view.h"
#include "platform/controls/ui_text.h"
#include "platform/winapi/string_table.h"

CDynamicDlg::CDynamicDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(UiText("Writing dynamics", "Schreibdynamik"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setMinimumSize(kMinTrackWidth, kMinTrackHeight);

  auto* layout = new QVBoxLayout(this);
  auto* views = new QHBoxLayout;
  view1_ = new CScrivane(this);
  view1_->setObjectName(QString::number(kView1));
  view2_ = new CScrivane(this);
  view2_->setObjectName(QString::number(kView2));
  views->addWidget(view1_, 1);
  views->addWidget(view2_, 1);
  layout->addLayout(views, 1);

  auto* bottom = new QHBoxLayout;
  legend_ = new QLabel(
      UiText("Pressure - green / Speed - red", "Druck - gr\xC3\xBCn / Geschw. - rot"), this);
  legend_->setObjectName(QString::number(kLegend));
  close_ = new QPushButton(UiText("Close",
                                  "Schlie\xC3\x9F"
                                  "en"),
                           this);
  close_->setObjectName(QString::number(kClose));
  close_->setDefault(true);
  bottom->addWidget(legend_);
  bottom->addStretch(1);
  bottom->addWidget(close_);
  layout->addLayout(bottom);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

CDynamicDlg::~CDynamicDlg() = default;

void CDynamicDlg::OnInitDialog() {
  setWindowIcon(orbitrace::OrbitraceIcon());
  if (const QWidget* owner = parentWidget()) {
    const QRect frame = owner->frameGeometry().adjusted(-kGrowBeyondParent, -kGrowBeyondParent,
                                                        kGrowBeyondParent, kGrowBeyondParent);
    move(frame.topLeft());
    resize(std::max(frame.width(), kMinTrackWidth), std::max(frame.height(), kMinTrackHeight));
  }
}

void CDynamicDlg::SetSideBlob(int side, std::vector<std::uint8_t> blob) {
  if (side == 1 || side == 2) blobs_[static_cast<std::size_t>(side - 1)] = std::move(blob);
}

const std::vector<std::uint8_t>& CDynamicDlg::SideBlob(int side) const {
  static const std::vector<std::uint8_t> none;
  return side == 1 || side == 2 ? blobs_[static_cast<std::size_t>(side - 1)] : none;
}

void CDynamicDlg::RefreshSignatures() {
  for (int side = 1; side <= 2; ++side) {
    const std::vector<std::uint8_t>& blob = SideBlob(side);
    if (blob.empty()) continue;
    View(side)->SetSignData(blob);
    View(side)->DrawSignature(CScrivane::kDrawAtOnce);
  }
}

CScrivane* CDynamicDlg::View(int side) const {
  return side == 1 ? view1_ : side == 2 ? view2_ : nullptr;
}
