#pragma once
// The signatures of a TIFF document, as the TIFF signing component reports them page by page
// (docs/grennix-tiff-format.md). The pages are those the document view shows; on each page the
// component's slots are numbered from 0 (or from 1, when slot 0 has no rectangle) and at most
// slots 0 to 9 are examined. The signatures are numbered across the pages from 1.
//
// Each block is judged on its own: a block of kind 94913 is the hexadecimal text of a block,
// decoded before anything is read from it; a block whose header flags have bit 0x0004 is
// encrypted after its header. A hex-text block thus says nothing about any other block.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "signdata/rect32.h"
#include "verifier/core/tiff_signature_texts.h"

namespace components {
class IGrennix;
}

namespace dokmora {

// The kind of a signature whose block is stored as hexadecimal text.
inline constexpr std::int32_t kTiffHexTextKind = 94913;
// Kinds from this value on mark a signature whose place is highlighted.
inline constexpr std::int32_t kTiffHighlightKind = 97;

class TiffWalk;

struct TiffSignatureSource {
  components::IGrennix* grennix = nullptr;
  std::span<const std::uint8_t> document;  // the TIFF file
  int pageCount = 0;                       // the pages the document view shows
  // When given, the readers of signature i go on from the pages an earlier call walked, so a
  // run over all signatures walks every page once; without it, each call walks from page 1.
  TiffWalk* walk = nullptr;
};

// The pages one run over a document's signatures has walked so far: their signature counts,
// where their slots start and which ordinals they hold. A run keeps one for its length; it
// serves one source (the same component, document bytes and page count) and starts afresh when
// handed another.
class TiffWalk {
 public:
  TiffWalk() = default;
  TiffWalk(const TiffWalk&) = delete;
  TiffWalk& operator=(const TiffWalk&) = delete;

  // The page and slot of ordinal i (from 1), walking on as far as needed, and the page made the
  // component's current page again: the result of the walk as FindOrdinal gives it (0, or -5
  // for a page that cannot be selected); `slot` is -1 when i is not reached.
  int Find(const TiffSignatureSource& source, int i, int& page, std::int32_t& slot);

 private:
  struct Page {
    int page = 0;
    std::int32_t base = 0;  // the first slot
    int firstOrdinal = 0;
    int ordinals = 0;  // the slots numbered on it
  };
  bool Serves(const TiffSignatureSource& source) const;

  components::IGrennix* grennix_ = nullptr;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int pageCount_ = 0;
  std::vector<Page> pages_;
  int nextPage_ = 1;
  int numbered_ = 0;
  int failure_ = 0;  // -5 once a page could not be selected: the walk ended there
};

// The number of signatures of all pages: -1 empty document, -2 no component, -4 a signature
// without bytes, -5 a page that cannot be selected. `anyEncrypted` tells whether one of them is
// encrypted, `anyHexText` whether one is stored as hexadecimal text.
int CollectTiffSignatures(const TiffSignatureSource& source, bool& anyEncrypted, bool& anyHexText);

// Page and rectangle of signature i (from 1): 1 found (`highlight` by its kind), 2 found but
// its data could not be fetched (`highlight` false), -1 not found, -3 no rectangle, -5 a page
// that cannot be selected, -6 no rectangle output, -7 i below 1, -8 empty document, -9 no
// component. Except on 1, 2 and -5 from a page, the page is -1 and the rectangle zero.
int GetTiffSignature(const TiffSignatureSource& source, int i, int& page, Rect32* rect,
                     bool& highlight);

struct TiffSignatureInfo {
  std::vector<std::uint8_t> block;  // as stored (hexadecimal text for kind 94913)
  std::int32_t kind = 0;
  TiffUserAndMachine signer;
  TiffIdentification identification;
};

// The block and texts of signature i (from 1): 1; 0 not found or not fetched; -1 empty
// document (checked second: -7 comes first for it), -2 no component, -4 no bytes, -5 a page that
// cannot be selected, -6 i below 0. The texts are emptied first, except the time, which only a
// read identification text sets.
int GetTiffSignatureInfo(const TiffSignatureSource& source, int i, TiffSignatureInfo& info);

// The binary block of a stored block: the block itself, or for kind 94913 its decoded text
// (HexSignDataToBytes's result on failure, with `out` empty). 1 on success.
int DecodeTiffBlock(const std::vector<std::uint8_t>& block, std::int32_t kind,
                    std::vector<std::uint8_t>& out);

// An encrypted block made ready for decryption: decoded when `hexText`, then its header read
// (the device type and the version come from the decoded bytes) and stripped. 1; -6 no output,
// -8 no block, -7 empty block, the header readers' codes, the decoding's or stripping's code,
// -1 a block that is not encrypted. On failure, except -6 and -1, the output is emptied.
int PrepareTiffSignData(const std::vector<std::uint8_t>* block, bool hexText,
                        std::vector<std::uint8_t>* out, std::uint32_t& deviceType,
                        std::uint32_t* version = nullptr);

}  // namespace dokmora
