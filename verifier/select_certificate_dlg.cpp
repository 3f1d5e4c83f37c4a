#include "verifier/select_certificate_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "graph/dialog_units.h"
#include "platform/crypto/cert_names.h"
#include "verifier/certificate_lookup.h"
#include "verifier/ui_text.h"

namespace dokmora {
namespace {

// The list's small image: a certificate with a ribbon.
QIcon CertificateIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(90, 100, 120));
  p.setBrush(QColor(250, 248, 235));
  p.drawRect(QRectF(1.5, 2.5, 13, 10));
  p.setPen(QColor(150, 160, 175));
  p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
  p.drawLine(QPointF(4, 8), QPointF(9, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  p.drawEllipse(QPointF(11.5, 11), 2.5, 2.5);
  return QIcon(pixmap);
}

// The shown certificate: the platform's certificate viewer, read-only.
void ShowCertificate(QWidget* parent, const crypto::StoreCertificate& certificate) {
  QDialog viewer(parent);
  viewer.setWindowTitle(UiText("Certificate", "Zertifikat"));
  auto* layout = new QVBoxLayout(&viewer);
  auto* text = new QPlainTextEdit(CertificateDescription(certificate.der), &viewer);
  text->setReadOnly(true);
  text->setMinimumSize(520, 180);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &viewer);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &viewer, &QDialog::accept);
  layout->addWidget(buttons);
  viewer.exec();
}

}  // namespace

CSelectCertificateDlg::CSelectCertificateDlg(QWidget* parent, const crypto::CertificateStore& store)
    : QDialog(parent), store_(store) {
  setWindowTitle(UiText("Select Certificate", "Auswahl Zertifikat"));
  list_ = new QTreeWidget(this);
  list_->setObjectName(kIdCertificateList);
  list_->setGeometry(graph::DialogUnitsRect(this, 7, 7, 326, 120));
  ok_ = new QPushButton(UiText("OK", "OK"), this);
  ok_->setObjectName("1");
  ok_->setGeometry(graph::DialogUnitsRect(this, 228, 134, 50, 14));
  ok_->setDefault(true);
  cancel_ = new QPushButton(UiText("Cancel", "Abbrechen"), this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(graph::DialogUnitsRect(this, 283, 134, 50, 14));
  explanationStatic_ = new QLabel(this);
  explanationStatic_->setObjectName("explanation");
  explanationStatic_->setWordWrap(true);
  explanationStatic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  explanationStatic_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  explanationStatic_->hide();
  setFixedSize(graph::DialogUnitsToPixelsX(this, 340), graph::DialogUnitsToPixelsY(this, 155));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    OnDblclkCertificateList(list_->indexOfTopLevelItem(item));
  });
}

int CSelectCertificateDlg::exec() {
  if (!initialised_) {
    initialised_ = true;
    InitList();
    SetTexts();
    InsertColumns();
    FillFromStore();
  }
  return QDialog::exec();
}

void CSelectCertificateDlg::InitList() {
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setIconSize(QSize(16, 16));
}

void CSelectCertificateDlg::SetTexts() {
  if (!caption_.isEmpty()) setWindowTitle(caption_);
  if (explanation_.isEmpty()) return;
  // The explanation goes between the list and the buttons, in as many lines as it needs.
  explanationStatic_->setText(explanation_);
  explanationStatic_->setToolTip(explanation_);
  const QRect area = graph::DialogUnitsRect(this, 7, 131, 326, 8);
  const int height = std::max(area.height(), explanationStatic_->heightForWidth(area.width()));
  explanationStatic_->setGeometry(area.x(), area.y(), area.width(), height);
  explanationStatic_->show();
  const int shift = height + graph::DialogUnitsToPixelsY(this, 4);
  ok_->move(ok_->x(), ok_->y() + shift);
  cancel_->move(cancel_->x(), cancel_->y() + shift);
  setFixedSize(width(), graph::DialogUnitsToPixelsY(this, 155) + shift);
}

void CSelectCertificateDlg::InsertColumns() {
  const std::uint32_t headers[] = {2118, 2119, 2120, 2121, 2122};
  QStringList labels;
  for (std::uint32_t id : headers) labels << Qs(LoadString(id));
  list_->setColumnCount(static_cast<int>(labels.size()));
  list_->setHeaderLabels(labels);
  const int client = list_->width() - 2 * list_->frameWidth();
  const int width = (client - 16) / static_cast<int>(labels.size());
  for (int i = 0; i < labels.size(); ++i) list_->setColumnWidth(i, i == 0 ? width + 16 : width);
}

void CSelectCertificateDlg::FillFromStore() {
  int index = 0;
  for (const auto& certificate : store_.certificates())
    IsPreselectedCertificate(certificate, index++);
}

void CSelectCertificateDlg::IsPreselectedCertificate(const crypto::StoreCertificate& certificate,
                                                     int index) {
  if (preselected_) {
    AddCertificate(certificate, crypto::SameIssuerAndSerial(certificate.der, preselected_->der));
  } else {
    AddCertificate(certificate, index == 0);
  }
}

void CSelectCertificateDlg::AddCertificate(const crypto::StoreCertificate& certificate,
                                           bool selected) {
  static const QIcon icon = CertificateIcon();
  auto* item = new QTreeWidgetItem(list_);
  item->setIcon(0, icon);
  item->setText(0,
                QString::fromStdU16String(crypto::CertificateSimpleDisplayName(certificate.der)));
  item->setText(
      1, QString::fromStdU16String(crypto::CertificateIssuerSimpleDisplayName(certificate.der)));
  item->setText(2, IntendedPurposes(certificate.der, GetListSeparator()));
  item->setText(3, QString::fromStdU16String(certificate.friendlyName));
  item->setText(4, FormatExpirationDate(certificate));
  if (selected) {
    item->setSelected(true);
    list_->setCurrentItem(item);
  }
  rows_.push_back(certificate);
  selected_.push_back(selected);
}

void CSelectCertificateDlg::done(int result) {
  // The selection the dialog ends with is what GetSelectedCertificate reports.
  for (int row = 0; row < list_->topLevelItemCount() && row < static_cast<int>(selected_.size());
       ++row) {
    selected_[static_cast<std::size_t>(row)] = list_->topLevelItem(row)->isSelected();
  }
  QDialog::done(result);
}

std::optional<crypto::StoreCertificate> CSelectCertificateDlg::GetSelectedCertificate(
    int& startIndex) const {
  for (int row = std::max(startIndex, 0); row < static_cast<int>(selected_.size()); ++row) {
    if (selected_[static_cast<std::size_t>(row)]) {
      startIndex = row;
      return rows_[static_cast<std::size_t>(row)];
    }
  }
  startIndex = -1;
  return std::nullopt;
}

void CSelectCertificateDlg::OnDblclkCertificateList(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  ShowCertificate(this, rows_[static_cast<std::size_t>(row)]);
}

QString CSelectCertificateDlg::FormatExpirationDate(const crypto::StoreCertificate& certificate) {
  const auto date = ExpirationDate(certificate.der);
  return date ? QLocale().toString(*date, QLocale::ShortFormat) : QString();
}

QString CSelectCertificateDlg::GetListSeparator() {
  // The locale's list separator: ";" where the comma is the decimal separator, else ",".
  return QLocale().decimalPoint() == QStringLiteral(",") ? QStringLiteral(";")
                                                         : QStringLiteral(",");
}

}  // namespace dokmora
