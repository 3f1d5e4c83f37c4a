#pragma once
// The analyser main dialog's side of the analyze window: the "Analyze..." command. The main
// dialog keeps the window (made on first use), the two sides' render modes and their blobs;
// this runs the command's steps over them.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>

#include "analyzer/analyze/signature_analyze_dlg.h"

class IGLViewOwner;
class IRawDataOwner;

struct AnalyzeCommandInput {
  // The main dialog's render modes of the two sides (-1 until first used, then 0 ... 5).
  int* renderMode1 = nullptr;
  int* renderMode2 = nullptr;
  // Each side's blob (slot 0), empty when the side holds none. Writable: the analyser's parse
  // clears the maximum pressure of a version-8 blob.
  std::span<std::uint8_t> blob1;
  std::span<std::uint8_t> blob2;
  bool fullDynamic = true;
};

// 1. A render mode of -1 becomes 4 (dynamics 3).
// 2. On first use, makes the window (parent `ownerWindow`) and initialises it.
// 3. Parses each side's blob with a record of that side and loads it with the full-dynamic
//    flag; a side that loads hands the record's points to the window. A side that gives no
//    points (nothing imported, or a blob that does not load) empties its image.
// 4. Resets the selection, shows the window if hidden and gives it the focus.
void RunAnalyzeCommand(std::unique_ptr<CSignatureAnalyzeDlg>& dialog, QWidget* ownerWindow,
                       IGLViewOwner& viewOwner, IRawDataOwner& recordOwner,
                       const AnalyzeCommandInput& input);
