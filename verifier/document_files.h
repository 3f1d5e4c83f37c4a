#pragma once
// The small file functions of opening and checking documents: recognising PDF and TIFF files
// by their first bytes, reading a whole file into memory, and writing the PDF that a TIFF file
// carries next to it.
//
// Paths are the verifier's texts (QString) of any length. Only regular files are read, so a
// FIFO or device named as a document never blocks, and no file larger than kMaxDocumentBytes
// is read into memory.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/winapi/hresult.h"

class IPrompts;

namespace dokmora {

inline constexpr qint64 kMaxDocumentBytes = qint64{1} << 30;

// The file opens, holds at least 8 bytes and begins with "%PDF-1.".
bool IsPdfFile(const QString& path);
// The file holds at least 4 bytes and begins with "II*\0" (a little-endian TIFF).
bool IsTiffFile(const QString& path);

// The whole file into `data` (emptied first). False when the path has fewer than 4
// characters, the file cannot be opened, is empty, too large, or cannot be read whole.
bool LoadFileToVariant(const QString& path, std::vector<std::uint8_t>& data);

// The whole file, byte for byte, into `data`: S_OK, or E_FAIL when it cannot be read.
HRESULT ReadFileToVariant(const QString& path, QByteArray* data);

// The whole file into `data`: the number of bytes read; -110 without an output, -111 when the
// path has 4 characters or fewer, -112 when the file cannot be read (`data` is then emptied).
qint64 ReadFileToByteArray(std::vector<std::uint8_t>* data, const QString& path);

// The path of the PDF extracted from the TIFF file `tiffPath`: its suffix ".tif" or ".tiff", in
// any case, replaced by ".pdf". Nothing when the name has neither suffix.
std::optional<QString> ExtractedPdfPath(const QString& tiffPath);

// Writes an extracted PDF to `path`: 0 written; -1 no data; -2 the data are too large
// (message 2028); -3 the file cannot be written (message 2029). When the PDF's bytes are more
// than 9 and the byte at offset 8 is 'Z', that byte is written as a line feed. The file is
// written under a temporary name in the same folder and then renamed over `path`, so an
// existing file is replaced whole or not at all; the caller decides whether it may be.
int WriteExtractedPdf(const QString& path, IPrompts& prompts,
                      const std::vector<std::uint8_t>& data);

// Embedded PDFs larger than this are not written.
inline constexpr std::size_t kMaxExtractedPdfBytes = std::size_t{256} << 20;

}  // namespace dokmora
