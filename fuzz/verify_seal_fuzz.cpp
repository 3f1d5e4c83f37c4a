// Input: a document file, or a CMS signature. The whole-file seal check (marker, forms,
// checksum, the hash's padding inside the hashed bytes) over the document's bytes, and the
// signature time stamp read out of a CMS signature's unsigned attributes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto/timestamp.h"
#include "verify/signatures/document_seal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> document(data, data + size);
  const RawFileSealCheck check = CheckRawFileSeal(document);
  if ((check.result == kSealExtended) != (check.extendedAt >= 0)) __builtin_trap();
  if (check.extendedAt >= static_cast<std::int64_t>(size)) __builtin_trap();

  const std::span<const std::uint8_t> bytes(data, size);
  for (RawFileSealForm form : {RawFileSealForm::kMd5, RawFileSealForm::kSha512}) {
    const std::int64_t at = FindHashPadding(bytes, form);
    if (at >= 0 && (at >= static_cast<std::int64_t>(size) || data[at] != 0x80)) __builtin_trap();
  }

  if (const auto stamp = crypto::ReadSignatureTimestamp(bytes)) {
    if (stamp->stampsSignature && stamp->token.imprint.empty()) __builtin_trap();
  }
  return 0;
}
