#include "verifier/dokmora_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "graph/dialog_units.h"
#include "platform/components/folvane/folvane.h"
#include "platform/components/grennix/grennix.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/components/utilities/signature_utilities.h"
#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/about_dlg.h"
#include "verifier/app_icon.h"
#include "verifier/secret_text.h"
#include "verifier/ui_text.h"
#include "verify/error_reporting.h"

namespace dokmora {
namespace {

// Stand-in for the Windows root folder "C:\" that the key-file text starts from when the
// profile holds none: three characters or fewer, so the initialisation empties it again.
const QString kDefaultKeyFolder = QStringLiteral("/");

// The template's client area in dialog units.
constexpr int kTemplateWidth = 485;
constexpr int kTemplateHeight = 298;

QString DefaultDataFolder(const char* name) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         "/ondrevik/Dokmora/" + name;
}

// Breaks `text` at blanks so that each line fits `width` pixels: the template's multi-line
// push buttons.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  QString out, line;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString candidate = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
      out += (out.isEmpty() ? "" : "\n") + line;
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.isEmpty()) out += (out.isEmpty() ? "" : "\n") + line;
  return out;
}

}  // namespace

std::filesystem::path ToPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

CDokmoraDlg::CDokmoraDlg(IPrompts& prompts, const QString& profileFile,
                         const QString& commandLinePath, QWidget* parent)
    : QDialog(parent),
      prompts_(prompts),
      profile_(std::make_unique<QSettings>(profileFile, QSettings::IniFormat)),
      commandLinePath_(commandLinePath) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  createControls();

  const QString group = QString(kProfileGroup) + '/';
  keyFilePath_ = profile_->value(group + "Keyfile", QString()).toString();
  certificateSubject_ = profile_->value(group + "Certificate", QString()).toString();
  if (keyFilePath_.size() < 4) keyFilePath_ = kDefaultKeyFolder;
  documentPath_ = profile_->value(group + "LastPDF", QString()).toString();
  certificateStoreFolder_ = ToPath(
      profile_->value(group + "CertificateStore", DefaultDataFolder("certificates")).toString());
  trustFolder_ = ToPath(profile_->value(group + "TrustFolder", QString()).toString());
  padMakerFolder_ = ToPath(profile_->value(group + "PadMakerCertificates", QString()).toString());
}

CDokmoraDlg::~CDokmoraDlg() {
  viewing_.reset();
  WipeText(keyPassword_);
  tiffData_.clear();
  pdfLibrary_.reset();
  grennix_.reset();
  utilities_.reset();
  folvane_.reset();
  const QString group = QString(kProfileGroup) + '/';
  profile_->setValue(group + "Keyfile", keyFilePath_);
  profile_->setValue(group + "LastPDF", documentPath_);
  profile_->setValue(group + "Certificate", certificateSubject_);
  profile_->sync();
}

void CDokmoraDlg::createControls() {
  struct ButtonSpec {
    const char* id;
    const char* english;
    const char* german;
    int x, y, w, h;
    bool enabled;
  };
  const ButtonSpec buttons[] = {
      {kIdOpenDocument, "Open the PDF/TIFF...", "PDF/TIFF Dokument Laden...", 1, 1, 60, 35, true},
      {kIdOpenKeyFile, "Open the RSA key file...", "RSA Schlüsseldatei laden...", 64, 1, 60, 35,
       true},
      {kIdShowSignatureData, "Show the signature data...", "Signaturdaten anzeigen...", 154, 1, 83,
       35, false},
      {kIdCheckIntegrity, "Check the document integrity...", "Dokumentenintegrität prüfen...", 240,
       1, 83, 35, false},
      {kIdExportSignatureData, "Export the signature data...", "Signaturdaten exportieren...", 325,
       1, 83, 35, false},
      {kIdAbout, "About...", "Info...", 431, 1, 50, 16, true},
      {kIdExit, "Exit", "Beenden", 431, 19, 50, 16, true},
  };
  for (const auto& spec : buttons) {
    auto* button = new QPushButton(this);
    button->setObjectName(spec.id);
    button->setGeometry(graph::DialogUnitsRect(this, spec.x, spec.y, spec.w, spec.h));
    const QString text = UiText(spec.english, spec.german);
    button->setText(spec.h > 20 ? WrapToWidth(text, button->fontMetrics(), button->width() - 10)
                                : text);
    button->setToolTip(text);
    button->setEnabled(spec.enabled);
    button->setAutoDefault(false);
    const QString id = spec.id;
    if (id == kIdOpenDocument) {
      button->setDefault(true);
      connect(button, &QPushButton::clicked, this, [this] { OnOpenDocument(); });
    } else if (id == kIdOpenKeyFile) {
      connect(button, &QPushButton::clicked, this, [this] { OnOpenKeyFile(); });
    } else if (id == kIdShowSignatureData) {
      showButton_ = button;
      connect(button, &QPushButton::clicked, this, [this] { OnShowSignatureData(); });
    } else if (id == kIdCheckIntegrity) {
      checkButton_ = button;
      connect(button, &QPushButton::clicked, this, [this] { OnCheckIntegrity(); });
    } else if (id == kIdExportSignatureData) {
      exportButton_ = button;
      connect(button, &QPushButton::clicked, this, [this] { OnExportSignatureData(); });
    } else if (id == kIdAbout) {
      connect(button, &QPushButton::clicked, this, [this] { OnAbout(); });
    } else if (id == kIdExit) {
      connect(button, &QPushButton::clicked, this, [this] { reject(); });
    }
  }
  view_ = new CKvimgctlctrl1(this);
  view_->setObjectName(kIdDocumentView);
  view_->setGeometry(graph::DialogUnitsRect(this, 4, 38, 477, 258));
  resize(graph::DialogUnitsToPixelsX(this, kTemplateWidth),
         graph::DialogUnitsToPixelsY(this, kTemplateHeight));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
}

int CDokmoraDlg::DoModal() {
  OnInitDialog();
  if (ended_) return QDialog::Rejected;
  return exec();
}

void CDokmoraDlg::SetProgramCaption() {
  setWindowTitle(Qs(FormatString(2105, {LoadString(kProductNameStringId)})));
}

bool CDokmoraDlg::OnInitDialog() {
  SetProgramCaption();
  setAcceptDrops(true);

  // Layout: the About and Exit buttons keep their size and top; their right edge moves in
  // proportion to the window's width.
  aboutLayout_.m_owner = this;
  aboutLayout_.m_recordedSize = size();
  aboutLayout_.AddConstraint(kIdAbout, 4, 8, 1, 1);
  exitLayout_.m_owner = this;
  exitLayout_.m_recordedSize = size();
  exitLayout_.AddConstraint(kIdExit, 4, 8, 1, 1);

  setWindowIcon(DokmoraIcon());

  // The desktop's work area, 10 pixels in from every side.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry().adjusted(10, 10, -10, -10);
    move(area.topLeft());
    resize(std::max(area.width(), kMinimumWidth), std::max(area.height(), kMinimumHeight));
  }

  pdfLibrary_ = std::make_unique<pdflib::PdfLibraryBinding>();
  if (!pdfLibrary_->usable()) {
    MessageWithPath(2109, pdflib::kLibraryFileName, MB_ICONERROR);
    OnCancel();
    return false;
  }
  if (FAILED(components::CreateInstance(components::kClsidSignatureUtilities, utilities_))) {
    Message(2102, MB_ICONINFORMATION);
  }
  if (FAILED(components::CreateInstance(components::kClsidGrennix, grennix_))) {
    Message(2007, MB_ICONINFORMATION);
    return false;
  }
  if (FAILED(components::CreateInstance(components::kClsidFolvane, folvane_))) {
    Message(2009, MB_ICONINFORMATION);
    return false;
  }
  view_->SetOption16(CKvimgctlctrl1::kContinuousPages);

  if (!commandLinePath_.isEmpty() && !OpenCommandLineDocument(commandLinePath_)) return true;

  if (documentPath_.size() <= 3) documentPath_.clear();
  if (keyFilePath_.size() <= 3) keyFilePath_.clear();
  UpdateReadyFlag();
  UpdateButtons();
  return true;
}

void CDokmoraDlg::OnCancel() {
  ended_ = true;
  reject();
}

void CDokmoraDlg::UpdateReadyFlag() {
  ready_ = keyLoaded_ && documentLoaded_;
}

void CDokmoraDlg::UpdateButtons() {
  const bool on = ready_ || documentLoaded_;
  checkButton_->setEnabled(on);
  showButton_->setEnabled(on);
  exportButton_->setEnabled(on);
}

void CDokmoraDlg::OnOpenKeyFile() {
  keyLoaded_ = false;
  SelectPrivateKey(keyFilePath_, keyPassword_, certificateSubject_);
  WaitCursor wait;
  UpdateReadyFlag();
  UpdateButtons();
}

void CDokmoraDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CDokmoraDlg::OnDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // Only the first file counts; its path is taken whole, whatever its length.
  droppedPath_ = paths.front();
  OnOpenDocument();
  droppedPath_.clear();
}

void CDokmoraDlg::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data && data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) {
        event->acceptProposedAction();
        return;
      }
    }
  }
  event->ignore();
}

void CDokmoraDlg::dropEvent(QDropEvent* event) {
  QStringList paths;
  if (const QMimeData* data = event->mimeData(); data && data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths << url.toLocalFile();
    }
  }
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  OnDropFiles(paths);
}

void CDokmoraDlg::keyPressEvent(QKeyEvent* event) {
  // Esc must not close the main window: only Exit and the close box end the program.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Cancel) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDokmoraDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize(width(), height());
}

void CDokmoraDlg::OnSize(int cx, int cy) {
  aboutLayout_.Resize(cx, cy);
  exitLayout_.Resize(cx, cy);
  if (!view_) return;
  // The view fills the client area below the lowest button.
  int bottom = -1;
  for (const char* id : {kIdOpenDocument, kIdOpenKeyFile, kIdShowSignatureData, kIdCheckIntegrity,
                         kIdExportSignatureData, kIdAbout, kIdExit}) {
    if (const auto* button = findChild<QPushButton*>(id)) {
      bottom = std::max(bottom, button->geometry().y() + button->geometry().height());
    }
  }
  const int top = bottom + 1;
  view_->setGeometry(0, top, cx, std::max(0, cy - top));
}

void CDokmoraDlg::Deliver(const ErrorReport& report) {
  if (report.show) {
    ShowProductMessage(prompts_, report.text, MB_ICONERROR);
  } else {
    OutputDebugText(report.text);
  }
}

int CDokmoraDlg::Message(std::uint32_t id, unsigned type) {
  return ShowStringMessage(prompts_, id, type);
}

int CDokmoraDlg::MessageWithPath(std::uint32_t id, const QString& path, unsigned type) {
  return ShowProductMessage(prompts_, FormatString(id, {path.toStdString()}), type);
}

}  // namespace dokmora
