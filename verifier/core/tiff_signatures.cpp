/*
 * Numbers the signatures of a TIFF across its pages and reads their blocks, rectangles and texts
 * through the component. The component answers for its current page, so a page is selected before
 * its slots are asked for, and FindOrdinal leaves the found signature's page selected for the
 * reader that follows. An ordinal is resolved by a fresh walk from page 1 or by a TiffWalk that
 * remembers pages already walked; both must number slots alike. PrepareTiffSignData works on bytes
 * alone, without the component.
 */
#include "verifier/core/tiff_signatures.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/components/grennix/grennix.h"
#include "verifier/core/sign_data_block.h"

namespace dokmora {
namespace {

constexpr std::int32_t kLastSlot = 9;

struct Slot {
  std::vector<std::uint8_t> signData;
  std::u16string userAndMachine, identification;
  std::int32_t kind = 0;
};

bool FetchSlot(components::IGrennix& grennix, std::span<const std::uint8_t> document,
               std::int32_t slot, Slot& out) {
  // CollectTiffSignatures reuses one Slot, so the bytes are emptied before the call and cannot
  // pass for this slot's.
  out.signData.clear();
  return SUCCEEDED(grennix.GetSignature(document, &out.signData, &out.userAndMachine,
                                        &out.identification, &out.kind, slot));
}

// Walks the pages; `visit(page, signatures on the page)` returns false to stop. -5 when a page
// cannot be selected, else 0.
int WalkPages(const TiffSignatureSource& source, const std::function<bool(int, int)>& visit) {
  for (int page = 1; page <= source.pageCount; ++page) {
    if (FAILED(source.grennix->SelectPage(page))) return -5;
    std::int32_t count = 0;
    // A page whose count fails or is zero is passed over; only a failed selection ends the walk
    // with an error.
    if (FAILED(source.grennix->GetSignatureCount(source.document, &count)) || count <= 0) continue;
    // A stop asked for by `visit` still returns 0, so visitors report their own outcome through
    // captured variables.
    if (!visit(page, count)) break;
  }
  return 0;
}

// The first slot of the current page: 0 when slot 0 has a rectangle, else 1.
std::int32_t SlotBase(const TiffSignatureSource& source) {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  return SUCCEEDED(
             source.grennix->GetSignatureRect(source.document, &left, &top, &right, &bottom, 0))
             ? 0
             : 1;
}

// The slots of a page that get ordinals: the first `count` from `base`, up to slot 9.
int NumberedSlots(std::int32_t base, int count) {
  // A count of 12 gives 10 ordinals from base 0 and 9 from base 1; a count of 3 gives 3. This must
  // agree with the loop in FindOrdinal.
  return std::max(0, std::min(count, static_cast<int>(kLastSlot - base + 1)));
}

// Finds the slot of ordinal i: walks the pages numbering their slots, and calls `found(page,
// slot)` when i is reached. The walk's result (-5 or 0).
int FindOrdinal(const TiffSignatureSource& source, int i,
                const std::function<void(int, std::int32_t)>& found) {
  // An ordinal below 1 takes the full walk even with a TiffWalk: Find would return without
  // visiting further pages and could miss one that cannot be selected.
  if (source.walk && i > 0) {
    int page = 0;
    std::int32_t slot = -1;
    const int walk = source.walk->Find(source, i, page, slot);
    if (slot >= 0) found(page, slot);
    return walk;
  }
  int ordinal = 0;
  return WalkPages(source, [&](int page, int count) {
    const std::int32_t base = SlotBase(source);
    // With two signatures from slot 0 on page 1 and three from slot 1 on page 2, ordinal 4 is slot
    // 2 of page 2.
    for (std::int32_t j = 0; j < count && base + j <= kLastSlot; ++j) {
      if (++ordinal == i) {
        found(page, base + j);
        return false;
      }
    }
    return true;
  });
}

bool BlockIsEncrypted(const std::vector<std::uint8_t>& block, std::int32_t kind) {
  std::vector<std::uint8_t> decoded;
  // A block that cannot be decoded or whose header cannot be read counts as not encrypted and does
  // not stop the count.
  if (DecodeTiffBlock(block, kind, decoded) != 1) return false;
  SignDataHeaderWords header;
  return ReadSignDataHeader(decoded, &header) == 1 && header.encrypted();
}

}  // namespace

bool TiffWalk::Serves(const TiffSignatureSource& source) const {
  // The document is compared by address and size, not by its bytes, so the buffer must stay in
  // place and unchanged during a run.
  return grennix_ == source.grennix && data_ == source.document.data() &&
         size_ == source.document.size() && pageCount_ == source.pageCount;
}

int TiffWalk::Find(const TiffSignatureSource& source, int i, int& page, std::int32_t& slot) {
  slot = -1;
  if (!Serves(source)) {
    grennix_ = source.grennix;
    data_ = source.document.data();
    size_ = source.document.size();
    pageCount_ = source.pageCount;
    pages_.clear();
    nextPage_ = 1;
    numbered_ = 0;
    failure_ = 0;
  }
  // Walk on from where the last call stopped, page by page as WalkPages does.
  while (numbered_ < i && failure_ == 0 && nextPage_ <= pageCount_) {
    const int p = nextPage_++;
    if (FAILED(grennix_->SelectPage(p))) {
      failure_ = -5;
      break;
    }
    std::int32_t count = 0;
    if (FAILED(grennix_->GetSignatureCount(source.document, &count)) || count <= 0) continue;
    const std::int32_t base = SlotBase(source);
    const int ordinals = NumberedSlots(base, count);
    if (ordinals == 0) continue;
    pages_.push_back({p, base, numbered_ + 1, ordinals});
    numbered_ += ordinals;
  }
  // Ordinals numbered before a failed page are still found; one beyond them gets -5 after a
  // failure, or 0 when the pages simply ended.
  if (i < 1 || i > numbered_) return failure_;
  // The last page that starts at or before i holds it; the first entry starts at 1, so stepping
  // back is valid. With pages starting at ordinals 1 and 3 and the second at base 1, ordinal 4 is
  // slot 1 + (4 - 3) = 2.
  const auto holder = std::prev(std::upper_bound(
      pages_.begin(), pages_.end(), i,
      [](int ordinal, const Page& entry) { return ordinal < entry.firstOrdinal; }));
  // The component answers for its current page: the page of ordinal i becomes it again.
  if (FAILED(grennix_->SelectPage(holder->page))) return -5;
  page = holder->page;
  slot = holder->base + (i - holder->firstOrdinal);
  return 0;
}

int DecodeTiffBlock(const std::vector<std::uint8_t>& block, std::int32_t kind,
                    std::vector<std::uint8_t>& out) {
  if (kind == kTiffHexTextKind) return HexSignDataToBytes(&block, &out);
  out = block;
  return 1;
}

int CollectTiffSignatures(const TiffSignatureSource& source, bool& anyEncrypted, bool& anyHexText) {
  if (source.document.empty()) return -1;
  if (!source.grennix) return -2;
  anyEncrypted = false;
  anyHexText = false;
  int total = 0;
  int failure = 0;
  const int walk = WalkPages(source, [&](int, int count) {
    total += count;
    int answered = 0;
    Slot slot;
    // Tries the slots from 0 whatever the base, and stops once `count` have answered: with two
    // signatures in slots 1 and 2, slot 0 is skipped and slot 3 is not asked for.
    for (std::int32_t k = 0; k <= kLastSlot && answered < count; ++k) {
      if (!FetchSlot(*source.grennix, source.document, k, slot)) continue;
      ++answered;
      std::vector<std::uint8_t> block;
      if (VariantToByteArray(slot.signData, block) != 1) {
        failure = -4;
        return false;
      }
      if (slot.kind == kTiffHexTextKind) anyHexText = true;
      if (BlockIsEncrypted(block, slot.kind)) anyEncrypted = true;
    }
    return true;
  });
  if (walk < 0) return walk;
  if (failure < 0) return failure;
  return total;
}

int GetTiffSignature(const TiffSignatureSource& source, int i, int& page, Rect32* rect,
                     bool& highlight) {
  highlight = false;
  const auto fail = [&](int code) {
    page = -1;
    if (rect) *rect = {};
    return code;
  };
  if (!rect) return fail(-6);
  if (source.document.empty()) return fail(-8);
  if (!source.grennix) return fail(-9);
  if (i <= 0) return fail(-7);
  int foundPage = 0;
  std::int32_t foundSlot = -1;
  const int walk = FindOrdinal(source, i, [&](int p, std::int32_t slot) {
    foundPage = p;
    foundSlot = slot;
  });
  // A failed walk leaves `page` and the rectangle as the caller passed them; a walk that merely
  // ran out resets both.
  if (foundSlot < 0) return walk < 0 ? walk : fail(-1);
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (FAILED(source.grennix->GetSignatureRect(source.document, &left, &top, &right, &bottom,
                                              foundSlot))) {
    return fail(-3);
  }
  page = foundPage;
  *rect = {left, top, right, bottom};
  Slot slot;
  if (!FetchSlot(*source.grennix, source.document, foundSlot, slot)) return 2;
  // Kind 96 is not highlighted; 97 is, and so is the larger 94913.
  highlight = slot.kind >= kTiffHighlightKind;
  return 1;
}

int GetTiffSignatureInfo(const TiffSignatureSource& source, int i, TiffSignatureInfo& info) {
  info.block.clear();
  info.kind = 0;
  info.signer = {};
  info.identification.padId.clear();
  info.identification.padTypeCode.clear();
  info.identification.padTypeName.clear();
  if (source.document.empty()) return -7;
  if (!source.grennix) return -2;
  // 0 passes here but matches no ordinal, so it ends as 0, or as -5 when a page cannot be
  // selected.
  if (i < 0) return -6;
  Slot slot;
  bool fetched = false;
  const int walk = FindOrdinal(source, i, [&](int, std::int32_t k) {
    fetched = FetchSlot(*source.grennix, source.document, k, slot);
  });
  if (walk < 0) return walk;
  if (!fetched) return 0;
  // A short text leaves the signer as emptied above, so the result needs no check.
  ParseUserAndMachine(slot.userAndMachine, info.signer);
  ParseIdentification(slot.identification, info.identification);
  info.kind = slot.kind;
  return VariantToByteArray(slot.signData, info.block) == 1 ? 1 : -4;
}

int PrepareTiffSignData(const std::vector<std::uint8_t>* block, bool hexText,
                        std::vector<std::uint8_t>* out, std::uint32_t& deviceType,
                        std::uint32_t* version) {
  if (!out) return -6;
  const auto fail = [&](int code) {
    out->clear();
    return code;
  };
  if (!block) return fail(-8);
  if (block->empty()) return fail(-7);
  std::vector<std::uint8_t> decoded;
  const std::vector<std::uint8_t>* binary = block;
  if (hexText) {
    if (const int r = HexSignDataToBytes(block, &decoded); r != 1) return fail(r);
    binary = &decoded;
  }
  SignDataPrefix prefix;
  SignDataHeaderWords header;
  if (const int r = ReadSignDataPrefix(*binary, &prefix); r != 1) return fail(r);
  if (const int r = ReadSignDataHeader(*binary, &header); r != 1) return fail(r);
  deviceType = header.deviceType;
  if (version) *version = prefix.version;
  // The device type and version are already handed out here, and `out` keeps what it held.
  if (!header.encrypted()) return -1;
  const int r = StripSignDataHeader(binary, out);
  return r > 0 ? 1 : fail(r);
}

}  // namespace dokmora
