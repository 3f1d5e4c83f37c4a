// Input: one selector byte, then
//   0: an SD2Block for RSADecryptSD2BlockInternal, behind a stand-in library whose answers are
//      read from the end of the input;
//   1: an encrypted pad block for the library's block reader;
//   2: decrypted records for the library's record reader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/padlib/pad_block_format.h"
#include "platform/padlib/pad_library_binding.h"
#include "platform/winapi/string_table.h"
#include "verify/dokmora_strings.h"
#include "verify/keys/pad_block.h"
#include "verify/keys/sd2_block_text.h"
#include "verify/signature_field_info.h"

namespace {

// The stand-in library's script: answers taken in turn from these bytes.
struct Answers {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  std::uint8_t Next() { return size == 0 ? 0 : data[at++ % size]; }
  std::uint32_t Size() { return static_cast<std::uint32_t>(Next()) << 4 | (Next() & 0x0F); }
} answers;

std::int32_t Decrypt(std::uint8_t* out, std::uint32_t* size, const std::uint8_t* encrypted,
                     std::uint32_t, const std::uint8_t*, std::uint32_t, const char16_t*,
                     std::uint32_t* options) {
  const std::uint8_t status = answers.Next();
  if (status % 7 == 0) return -static_cast<std::int32_t>(status % 15) - 1;
  // The library may claim any length; it writes only what fits.
  const std::uint32_t claimed = answers.Size();
  if (out) std::memset(out, answers.Next(), std::min(claimed, *size));
  *size = claimed;
  *options =
      encrypted ? (static_cast<std::uint32_t>(answers.Next()) << 8 | answers.Next()) : 0x103Fu;
  return 0;
}

void Exit() {}

std::int32_t ErrorString(char16_t* buffer, std::uint32_t* size, std::int32_t) {
  if (*size < 4) return -1;
  buffer[0] = u'x';
  buffer[1] = 0;
  return 0;
}

std::int32_t Image(std::uint8_t*, std::uint32_t*, const std::uint8_t*, std::uint32_t, std::int32_t,
                   std::int32_t, std::int32_t) {
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed =
      InstallStringTable(std::string_view(kDokmoraStrings, kDokmoraStringsSize));
  (void)installed;
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::vector<std::uint8_t> input(data + 1, data + size);

  switch (selector % 3) {
    case 0: {
      static padlib::PadLibraryFunctions library{Decrypt, Exit, ErrorString, Image};
      static padlib::ScopedPadLibraryOverride stand_in(library);
      // The last 64 bytes (or fewer) script the library; the rest is the block.
      const std::size_t scripted = std::min<std::size_t>(64, input.size() / 2);
      answers = Answers{input.data() + input.size() - scripted, scripted, 0};
      const std::vector<std::uint8_t> block(input.begin(), input.end() - scripted);
      SignatureFieldInfo record;
      const std::vector<std::uint8_t> key{1};
      std::vector<std::uint8_t> signData, signature, hash1, hash2;
      RSADecryptSD2BlockInternal(record, block, key, u"pw", signData, signature, hash1, hash2);
      RSADecryptSD2RawBlockInternal(record, 11, key, block, u"pw", signData, hash1, hash2);
      ParseCUnsigned32(Sd2BlockText(block));
      break;
    }
    case 1:
      padlib::ParsePadBlock(input);
      break;
    case 2:
      padlib::ParsePadRecords(input);
      break;
  }
  return 0;
}
