#pragma once
// The TIFF signing component's own content inside a TIFF file (docs/grennix-tiff-format.md):
// the signature records of each page, the embedded PDF and the seal over the whole file.
// Qt-free and without libtiff, so that the fuzz target and the sanitizer build cover it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/components/grennix/tiff_container.h"

namespace grennix {

// Private tags.
inline constexpr std::uint16_t kTagSignatureRecords = 61240;  // per page: the page's signatures
inline constexpr std::uint16_t kTagEmbeddedPdf = 61244;       // first page: a PDF document
inline constexpr std::uint16_t kTagSeal = 61245;              // first page: the file's seal

inline constexpr std::size_t kSealSize = 32;  // HMAC-SHA-256
inline constexpr std::size_t kMaxRecordsPerPage = 10;
// An embedded PDF larger than this is not handed out.
inline constexpr std::size_t kMaxEmbeddedPdfSize = std::size_t{256} << 20;

// One signature of a page.
struct SignatureRecord {
  std::uint16_t slot = 0;  // 0 ... 9
  std::int32_t kind = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // pixels of the page
  std::string userAndMachine;                             // UTF-8
  std::string identification;                             // UTF-8
  std::vector<std::uint8_t> signData;
};

// One record read in place: its texts and sign data are views into the tag value.
struct SignatureRecordView {
  std::uint16_t slot = 0;
  std::int32_t kind = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::span<const std::uint8_t> userAndMachine, identification, signData;

  SignatureRecord Copy() const;
};

// The records of a signature-record tag value; nothing when the value is malformed.
std::optional<std::vector<SignatureRecord>> ParseSignatureRecords(
    std::span<const std::uint8_t> value);
// The same, read in place: nothing is copied.
std::optional<std::vector<SignatureRecordView>> ParseSignatureRecordViews(
    std::span<const std::uint8_t> value);
// The records of a page's directory, read in place: an empty list without the tag; nothing when
// the tag is malformed.
std::optional<std::vector<SignatureRecordView>> DirectorySignatureRecords(
    std::span<const std::uint8_t> file, const TiffDirectory& directory);

// The records of page `page` (from 1): an empty list for a page without the tag; nothing when
// the page does not exist or its tag is malformed.
std::optional<std::vector<SignatureRecord>> PageSignatureRecords(std::span<const std::uint8_t> file,
                                                                 const TiffContainer& container,
                                                                 std::size_t page);

// The embedded PDF of the first page, or an empty span.
std::span<const std::uint8_t> EmbeddedPdf(std::span<const std::uint8_t> file,
                                          const TiffContainer& container);

// Integrity status of the whole file, as the component's integrity operation reports it.
enum IntegrityStatus : std::int32_t {
  kIntact = 0,          // the seal matches the file
  kChanged = 1,         // the seal does not match: the file changed after it was sealed
  kNoSeal = 2,          // the file carries no seal: it holds no signed signatures
  kNotTiff = 3,         // the file is no TIFF this component can read
  kSealUnreadable = 4,  // the seal tag is present but has the wrong type or size
};

// HMAC-SHA-256 with `key` over `file` with the `kSealSize` bytes at `sealOffset` taken as zero.
std::array<std::uint8_t, kSealSize> ComputeSeal(std::span<const std::uint8_t> file,
                                                std::size_t sealOffset,
                                                std::span<const std::uint8_t> key);

// The status of a parsed file (the caller has checked that the file parses).
IntegrityStatus CheckSeal(std::span<const std::uint8_t> file, const TiffContainer& container,
                          std::span<const std::uint8_t> key);

}  // namespace grennix
