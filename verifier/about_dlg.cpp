#include "verifier/about_dlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "graph/dialog_units.h"
#include "platform/winapi/prompts.h"
#include "verifier/app_icon.h"
#include "verifier/ui_text.h"
#include "verifier/version_info.h"

namespace dokmora {

QString GetModulePath() {
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  return exe.exists() ? exe.canonicalFilePath() : QString();
}

QString FormatFixedVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(mostSignificant >> 16)
      .arg(mostSignificant & 0xFFFF)
      .arg(leastSignificant >> 16)
      .arg(leastSignificant & 0xFFFF);
}

void GetVersionStrings(const QString& filePath, QString& productVersion, QString& fileVersion) {
  productVersion.clear();
  fileVersion.clear();
  // Only the running program carries this project's version information.
  if (filePath.isEmpty() || QFileInfo(filePath) != QFileInfo(GetModulePath())) return;
  fileVersion = FormatFixedVersion(kFileVersionMS, kFileVersionLS);
  productVersion = fileVersion;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const bool english = CurrentLanguage() == Language::English;
  auto* icon = new QLabel(this);
  icon->setPixmap(DokmoraIcon().pixmap(32, 32));
  icon->setGeometry(graph::DialogUnitsRect(this, 11, 12, 21, 20));
  versionLine_ = new QLabel(this);
  versionLine_->setObjectName(kIdVersionLine);
  versionLine_->setGeometry(graph::DialogUnitsRect(this, 40, 13, 139, 9));
  address_ = new QLabel(this);
  address_->setObjectName(kIdMakerAddress);
  address_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  address_->setGeometry(english ? graph::DialogUnitsRect(this, 40, 26, 138, 27)
                                : graph::DialogUnitsRect(this, 40, 26, 139, 26));
  legalNotice_ = new QLabel(this);
  legalNotice_->setObjectName(kIdLegalNotice);
  legalNotice_->setGeometry(english ? graph::DialogUnitsRect(this, 39, 57, 138, 8)
                                    : graph::DialogUnitsRect(this, 39, 57, 140, 8));
  auto* ok = new QPushButton(UiText("OK", "OK"), this);
  ok->setObjectName("1");
  ok->setDefault(true);
  ok->setGeometry(graph::DialogUnitsRect(this, 185, 7, 50, 16));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(graph::DialogUnitsToPixelsX(this, 242), graph::DialogUnitsToPixelsY(this, 77));
}

int CAboutDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CAboutDlg::OnInitDialog() {
  setWindowTitle(Qs(FormatString(2106, {LoadString(kProductNameStringId)})));
  address_->setText(Qs(LoadString(2110)));
  legalNotice_->setText(Qs(LoadString(2111)));
  QString productVersion, fileVersion;
  GetVersionStrings(GetModulePath(), productVersion, fileVersion);
  versionLine_->setText(Qs(FormatString(2112, {fileVersion.toStdString()})));
  FitTexts();
}

void CAboutDlg::FitTexts() {
  // The template's boxes are sized for the original's font. Each text keeps its box's left
  // edge, top and width (the notice below the OK button spans to the right margin), wraps where
  // it must, and gets the height it needs; the texts below it and the dialog move down as far.
  const int gap = graph::DialogUnitsToPixelsY(this, 4);
  const int rightMargin = graph::DialogUnitsToPixelsX(this, 242 - 7);
  legalNotice_->resize(rightMargin - legalNotice_->x(), legalNotice_->height());
  int bottom = 0;
  for (QLabel* label : {versionLine_, address_, legalNotice_}) {
    label->setWordWrap(true);
    const int top = std::max(label->y(), bottom == 0 ? 0 : bottom + gap);
    const int height = std::max(label->height(), label->heightForWidth(label->width()));
    label->setGeometry(label->x(), top, label->width(), height);
    bottom = label->geometry().bottom() + 1;
  }
  setFixedSize(width(), std::max(graph::DialogUnitsToPixelsY(this, 77),
                                 bottom + graph::DialogUnitsToPixelsY(this, 7)));
}

}  // namespace dokmora
