#include "platform/controls/qt_prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

#include "platform/controls/names_kept_whole.h"
#include "platform/controls/qt_colorref.h"
#include "platform/controls/window_beside.h"

namespace {

QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::StandardButton standardButton(int id) {
  switch (id) {
    case IDOK:
      return QMessageBox::Ok;
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::NoButton;
  }
}

QMessageBox::Icon icon(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A message box that, once it has its size, moves beside an area of the screen it must leave
// in sight, when it would cover that area where it stands.
class MessageBoxBeside : public QMessageBox {
 public:
  MessageBoxBeside(Icon icon, const QString& caption, const QString& text, QWidget* parent,
                   std::optional<SightArea> keepInSight)
      : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent),
        keep_(std::move(keepInSight)) {}

 protected:
  void showEvent(QShowEvent* event) override {
    // QMessageBox gives itself its size here, before the window is mapped.
    QMessageBox::showEvent(event);
    if (keep_ && !event->spontaneous()) controls::MoveBesideArea(*this, *keep_);
  }

 private:
  std::optional<SightArea> keep_;
};

QStringList filters(const FileDialogRequest& request) {
  QStringList list;
  for (const auto& f : request.filters) list << QtPrompts::QtFilter(f);
  return list;
}

std::string withDefaultExtension(QString path, const FileDialogRequest& request) {
  if (!request.defaultExtension.empty() && QFileInfo(path).suffix().isEmpty()) {
    path += "." + qs(request.defaultExtension);
  }
  return path.toStdString();
}

}  // namespace

QString QtPrompts::CaseInsensitivePattern(const QString& pattern) {
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  // A pattern that already holds a bracket class is taken as it stands.
  if (pattern.contains('[')) return pattern;
  QString out;
  for (const QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    if (lower == upper) {
      out += c;
    } else {
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    }
  }
  return out;
}

QString QtPrompts::QtFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& pattern : qs(filter.patterns).split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (!trimmed.isEmpty()) patterns << CaseInsensitivePattern(trimmed);
  }
  patterns.removeDuplicates();
  return qs(filter.label) + " (" + patterns.join(' ') + ")";
}

QWidget* QtPrompts::parent() const {
  return owner_ ? owner_.data() : QApplication::activeWindow();
}

int QtPrompts::ShowMessage(std::string_view text, std::string_view caption, unsigned type) {
  // The box wraps its lines: a PDF name in the text stays whole.
  MessageBoxBeside box(icon(type), qs(caption), controls::NamesKeptWhole(qs(text)), parent(),
                       keepInSight_);
  const std::vector<int> buttons = MessageBoxButtons(type);
  for (int id : buttons) box.addButton(standardButton(id));
  box.setDefaultButton(standardButton(MessageBoxDefaultButton(type)));
  // Closing the box answers Cancel where there is one, else the default button.
  bool hasCancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
  box.setEscapeButton(standardButton(hasCancel ? IDCANCEL : MessageBoxDefaultButton(type)));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (int id : buttons) {
    if (clicked == box.button(standardButton(id))) return id;
  }
  return hasCancel ? IDCANCEL : MessageBoxDefaultButton(type);
}

// Runs a file dialog prepared from `request`; the chosen path, or nothing on cancel.
std::optional<QString> QtPrompts::runFileDialog(const FileDialogRequest& request, bool save) {
  QFileDialog dialog(parent(), qs(request.title), qs(request.initialDirectory));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The labels name their patterns themselves, as the Windows chooser shows them; the patterns
  // Qt reads from the end of each filter stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  QStringList list = filters(request);
  dialog.setNameFilters(list);
  if (request.filterIndex >= 0 && request.filterIndex < list.size()) {
    dialog.selectNameFilter(list[request.filterIndex]);
  }
  if (!request.initialFileName.empty()) dialog.selectFile(qs(request.initialFileName));
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(qs(request.defaultExtension));
  if (save) {
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<std::string> QtPrompts::ChooseOpenFile(const FileDialogRequest& request) {
  auto path = runFileDialog(request, false);
  if (!path) return std::nullopt;
  return path->toStdString();
}

std::optional<std::string> QtPrompts::ChooseSaveFile(const FileDialogRequest& request) {
  auto path = runFileDialog(request, true);
  if (!path) return std::nullopt;
  return withDefaultExtension(*path, request);
}

std::optional<std::string> QtPrompts::ChooseFolder(const FolderDialogRequest& request) {
  QString folder =
      QFileDialog::getExistingDirectory(parent(), qs(request.title), qs(request.initialFolder));
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

std::optional<std::uint32_t> QtPrompts::ChooseColor(std::uint32_t initial) {
  QColor chosen = QColorDialog::getColor(ColorRefToQColor(initial), parent());
  if (!chosen.isValid()) return std::nullopt;
  return QColorToColorRef(chosen);
}
