#include "analyzer/analyze/analyze_command.h"

#include <optional>

#include "signdata/raw_data.h"

namespace {

// Parses and loads one side; hands the loaded points to the window. A side that gives no
// points (none imported, or a file that does not load) empties its image: the window shows what
// the side holds now, never an earlier signature beside the side's new name.
void LoadSide(int side, IRawDataOwner& owner, std::span<std::uint8_t> blob, bool fullDynamic,
              CSignatureAnalyzeDlg& dialog) {
  CRawData record(side, &owner);
  std::span<const _tagSIGPOINTDATA> points;
  if (!blob.empty()) {
    std::optional<CRawData::Points> parsed = record.ParseBlob(blob);
    // Only the record's points: the parse buffer's pen-up table that follows them holds no
    // points, and counted as points it would add strokes at (0, 0).
    if (parsed && SUCCEEDED(record.LoadPoints(*parsed, fullDynamic))) points = record.GetPoints();
  }
  if (side == 1) {
    dialog.SetSignature1(points.data(), points.size());
  } else {
    dialog.SetSignature2(points.data(), points.size());
  }
}

}  // namespace

void RunAnalyzeCommand(std::unique_ptr<CSignatureAnalyzeDlg>& dialog, QWidget* ownerWindow,
                       IGLViewOwner& viewOwner, IRawDataOwner& recordOwner,
                       const AnalyzeCommandInput& input) {
  constexpr int kDefaultMode = 4;
  for (int* mode : {input.renderMode1, input.renderMode2}) {
    if (mode && *mode == -1) *mode = kDefaultMode;
  }
  if (!dialog) {
    dialog = std::make_unique<CSignatureAnalyzeDlg>(input.renderMode1, input.renderMode2,
                                                    &viewOwner, ownerWindow);
    dialog->OnInitDialog();
  }
  LoadSide(1, recordOwner, input.blob1, input.fullDynamic, *dialog);
  LoadSide(2, recordOwner, input.blob2, input.fullDynamic, *dialog);
  dialog->ResetSelection();
  if (!dialog->isVisible()) dialog->show();
  dialog->raise();
  dialog->activateWindow();
}
