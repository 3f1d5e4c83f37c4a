// COrbitraceDlg: the two sides. Their blob slots, import from the file dialog, the command line
// and drag and drop, and loading a side's blob into its 3D view.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "analyzer/orbitrace_dlg.h"
#include "analyzer/sign_data_file.h"
#include "glview/selectable_scatter_graph.h"
#include "platform/winapi/string_table.h"
#include "signdata/raw_data.h"

namespace {

const std::string kEmptyName;

}  // namespace

COrbitraceDlg::Side* COrbitraceDlg::SideOf(int side) {
  return side == 1 ? &side1_ : side == 2 ? &side2_ : nullptr;
}

const COrbitraceDlg::Side* COrbitraceDlg::SideOf(int side) const {
  return side == 1 ? &side1_ : side == 2 ? &side2_ : nullptr;
}

QLineEdit* COrbitraceDlg::Description(int side) const {
  return side == 1 ? description1_ : description2_;
}

HRESULT COrbitraceDlg::SetSlot(int side, int index, SignDataSlot blob) {
  Side* s = SideOf(side);
  if (!s || index < 0 || index >= kSlotCount || !blob) return E_FAIL;
  s->blobs[index] = std::move(blob);
  ++s->count;
  return S_OK;
}

HRESULT COrbitraceDlg::GetSlot(int side, int index, SignDataSlot& out) const {
  const Side* s = SideOf(side);
  if (!s || index < 0 || index >= kSlotCount) return E_FAIL;
  out = s->blobs[index];
  return S_OK;
}

void COrbitraceDlg::ClearSide(int side) {
  Side* s = SideOf(side);
  if (!s) return;
  for (SignDataSlot& slot : s->blobs) slot.reset();
  s->currentIndex = 0;
  s->count = 0;
  Description(side)->setText(QString::fromStdString(LoadString(kNoSignatureLoaded)));
}

int COrbitraceDlg::StoredBlobCount(int side) const {
  const Side* s = SideOf(side);
  return s ? s->count : 0;
}

const std::string& COrbitraceDlg::SideFileName(int side) const {
  const Side* s = SideOf(side);
  return s ? s->fileName : kEmptyName;
}

std::span<const Point3f> COrbitraceDlg::SidePoints(int side) const {
  const Side* s = SideOf(side);
  return s ? std::span<const Point3f>(s->points) : std::span<const Point3f>();
}

void COrbitraceDlg::KeepParsedBlob(int side, int index, const SignDataSlot& before,
                                   std::vector<std::uint8_t>&& parsed) {
  Side* s = SideOf(side);
  if (!s || index < 0 || index >= kSlotCount || !before || s->blobs[index] != before) return;
  if (parsed == *before) return;
  s->blobs[index] = std::make_shared<const std::vector<std::uint8_t>>(std::move(parsed));
}

// ---- Import ---------------------------------------------------------------------------------

bool COrbitraceDlg::ImportSignData(int side, bool sayProblem) {
  using orbitrace::ImportProblem;
  Side* s = SideOf(side);
  if (!s) return false;
  const std::string handOver = commandLineFile_ ? *commandLineFile_ : std::string();
  if (handOver == orbitrace::kPlaceholderPath) return false;

  // A file chosen in the file dialog that cannot be opened or is empty changes nothing and says
  // nothing: the user sees what was chosen. A file from the command line or a drop says every
  // problem, since nothing else shows that it was taken at all.
  const bool chosen = handOver.empty();
  std::string path;
  auto say = [&](ImportProblem problem, std::span<const std::uint8_t> blob = {}) {
    const bool quiet =
        chosen && (problem == ImportProblem::kCannotOpen || problem == ImportProblem::kEmpty);
    if (!sayProblem || quiet) return false;
    ShowProductMessage(prompts_, orbitrace::ImportProblemText(problem, path, blob), MB_ICONWARNING);
    return true;
  };

  if (chosen) {
    FileDialogRequest request;
    request.filters = {{"signdata Dateien (*.sdb)", "*.sdb"}, {"Alle Dateien (*.*)", "*.*"}};
    request.defaultExtension = "sdb";
    request.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!s->fileName.empty()) {
      request.initialDirectory = std::filesystem::path(s->fileName).parent_path().string();
    }
    std::optional<std::string> answer = prompts_.ChooseOpenFile(request);
    if (!answer || answer->empty()) return false;
    path = *answer;
  } else {
    path = handOver;
    if (!orbitrace::HasSdbSuffix(handOver)) return say(ImportProblem::kNotSdbName);
  }

  // A file that cannot be read changes nothing: the side keeps its signature and its name, so
  // no window ever shows the old signature under the new name.
  ImportProblem problem = ImportProblem::kNone;
  std::optional<std::vector<std::uint8_t>> bytes = orbitrace::ReadSignDataFile(path, &problem);
  if (!bytes) return say(problem);
  s->fileName = path;

  // The side's slot is about to be replaced: a running comparison stops first.
  StopComparison();
  ClearSide(side);
  View(side)->SetPoints(0, kTraceColour, nullptr, nullptr, nullptr);
  const auto blob = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  SetSlot(side, 0, blob);

  double aspect = 0.0;
  const HRESULT hr = LoadSideIntoGraph(side, 0, aspect);
  if (hr == CRawData::kStatusVersion11) {
    ShowStringMessage(prompts_, kVersion11Refused, MB_ICONWARNING);
    return false;  // the blob stays in its slot
  }
  // A file that gives no signature still fills the side: its name over an empty view, its blob
  // in the slot (the comparison counts the side as filled and reports that it cannot compare).
  Description(side)->setText(QString::fromStdString(s->fileName));
  View(side)->SetAspect(aspect);
  return FAILED(hr) && say(orbitrace::DiagnoseUnloadableBlob(*blob), *blob);
}

void COrbitraceDlg::ImportIntoBothSides() {
  // One file, one message: a problem side 1 has said, side 2 would only repeat.
  const bool said = ImportSignData(1);
  ImportSignData(2, !said);
}

// ---- Loading a side into its view -----------------------------------------------------------

HRESULT COrbitraceDlg::LoadSideIntoGraph(int side, int index, double& aspect) {
  aspect = 0.0;
  Side* s = SideOf(side);
  if (!s) return E_FAIL;

  // The view draws straight from the side's arrays: it lets go of them before they are freed,
  // so a load that fails below never leaves it drawing freed points.
  View(side)->SetPoints(0, kTraceColour, nullptr, nullptr, nullptr);
  s->points = {};
  s->colours = {};

  CRawData record(side, this);
  if (index < 0 || index >= kSlotCount) return E_FAIL;
  const SignDataSlot blob = s->blobs[index];
  if (!blob) return E_FAIL;
  std::vector<std::uint8_t> work(*blob);
  HRESULT status = E_FAIL;
  std::optional<CRawData::Points> parsed = record.ParseBlob(work, &status);
  KeepParsedBlob(side, index, blob, std::move(work));
  if (!parsed) return status == CRawData::kStatusVersion11 ? CRawData::kStatusVersion11 : E_FAIL;

  const HRESULT hr = record.LoadPoints(*parsed, fullDynamic_ != 0);
  if (SUCCEEDED(hr)) {
    Rect32 box;
    record.GetBoundingRect(box);
    // A signature without width (a single vertical line) has no aspect, rather than infinity.
    aspect = box.Width() != 0 ? static_cast<double>(box.Height()) / static_cast<double>(box.Width())
                              : 0.0;

    const std::int32_t count = record.GetCount();
    std::int32_t minX = std::numeric_limits<std::int32_t>::max();
    std::int32_t minY = std::numeric_limits<std::int32_t>::max();
    std::int32_t x = 0, y = 0, pressure = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      if (!record.GetPoint(i, &x, &y, &pressure, nullptr)) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
    }
    s->points.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
      if (!record.GetPoint(i, &x, &y, &pressure, nullptr)) continue;
      // In 64 bits: the coordinates may span the whole int32 range.
      s->points.push_back({static_cast<float>(std::int64_t{x} - minX),
                           static_cast<float>(std::int64_t{y} - minY),
                           static_cast<float>(pressure)});
    }
    s->colours.assign(s->points.size(), kTraceColour);

    // Both views are set again, whichever side was loaded; an empty side reports a scale of 0.
    float scale1 = 0.0f, scale2 = 0.0f;
    view1_->SetPoints(static_cast<std::int32_t>(side1_.points.size()), kTraceColour,
                      side1_.points.empty() ? nullptr : side1_.points.data(), &scale1,
                      side1_.colours.empty() ? nullptr : side1_.colours.data());
    view2_->SetPoints(static_cast<std::int32_t>(side2_.points.size()), kTraceColour,
                      side2_.points.empty() ? nullptr : side2_.points.data(), &scale2,
                      side2_.colours.empty() ? nullptr : side2_.colours.data());
    commonScale_ = std::max(scale1, scale2);
    view1_->update();
    view2_->update();
    UpdateData(false);
  }
  return hr;
}

// ---- Drag and drop --------------------------------------------------------------------------

void COrbitraceDlg::OnDropFiles(const std::vector<std::string>& files, QPoint clientPos) {
  if (files.empty() || !commandLineFile_) return;
  if (files.size() == 1) {
    *commandLineFile_ = files[0];
    if (placeholder1_->geometry().contains(clientPos)) {
      ImportSignData(1);
    } else if (placeholder2_->geometry().contains(clientPos)) {
      ImportSignData(2);
    } else {
      ImportIntoBothSides();
    }
  } else {
    *commandLineFile_ = files[0];
    ImportSignData(1);
    *commandLineFile_ = files[1];
    ImportSignData(2);
  }
  commandLineFile_->clear();
}

void COrbitraceDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void COrbitraceDlg::dropEvent(QDropEvent* event) {
  // Only files of this machine; an empty name would open the file dialog instead.
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files.push_back(path.toStdString());
  }
  event->acceptProposedAction();
  OnDropFiles(files, event->position().toPoint());
}
