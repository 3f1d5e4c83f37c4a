#include "platform/components/grennix/grennix_format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

namespace grennix {
namespace {

// Little-endian fields of a record block, read with bounds checks.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == data_.size(); }

  std::uint32_t Unsigned(std::size_t bytes) {
    if (!Need(bytes)) return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      v |= static_cast<std::uint32_t>(data_[at_ + i]) << 8 * i;
    at_ += bytes;
    return v;
  }
  std::int32_t Signed32() { return static_cast<std::int32_t>(Unsigned(4)); }
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    if (!Need(n)) return {};
    auto out = data_.subspan(at_, n);
    at_ += n;
    return out;
  }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || n > data_.size() - at_) ok_ = false;
    return ok_;
  }
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

constexpr std::uint8_t kMagic[4] = {'G', 'R', 'X', 'S'};

}  // namespace

SignatureRecord SignatureRecordView::Copy() const {
  SignatureRecord r;
  r.slot = slot;
  r.kind = kind;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  r.userAndMachine.assign(userAndMachine.begin(), userAndMachine.end());
  r.identification.assign(identification.begin(), identification.end());
  r.signData.assign(signData.begin(), signData.end());
  return r;
}

std::optional<std::vector<SignatureRecordView>> ParseSignatureRecordViews(
    std::span<const std::uint8_t> value) {
  Cursor in(value);
  const auto magic = in.Bytes(4);
  if (!in.ok() || !std::equal(magic.begin(), magic.end(), kMagic)) return std::nullopt;
  const std::uint32_t version = in.Unsigned(2);
  const std::uint32_t count = in.Unsigned(2);
  if (!in.ok() || version != 1 || count > kMaxRecordsPerPage) return std::nullopt;
  std::vector<SignatureRecordView> records;
  records.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    SignatureRecordView r;
    r.slot = static_cast<std::uint16_t>(in.Unsigned(2));
    r.kind = in.Signed32();
    r.left = in.Signed32();
    r.top = in.Signed32();
    r.right = in.Signed32();
    r.bottom = in.Signed32();
    r.userAndMachine = in.Bytes(in.Unsigned(2));
    r.identification = in.Bytes(in.Unsigned(2));
    r.signData = in.Bytes(in.Unsigned(4));
    if (!in.ok() || r.slot >= kMaxRecordsPerPage) return std::nullopt;
    for (const auto& other : records) {
      if (other.slot == r.slot) return std::nullopt;
    }
    records.push_back(r);
  }
  if (!in.atEnd()) return std::nullopt;
  return records;
}

std::optional<std::vector<SignatureRecord>> ParseSignatureRecords(
    std::span<const std::uint8_t> value) {
  const auto views = ParseSignatureRecordViews(value);
  if (!views) return std::nullopt;
  std::vector<SignatureRecord> records;
  records.reserve(views->size());
  for (const auto& view : *views) records.push_back(view.Copy());
  return records;
}

std::optional<std::vector<SignatureRecordView>> DirectorySignatureRecords(
    std::span<const std::uint8_t> file, const TiffDirectory& directory) {
  const TiffEntry* entry = directory.Find(kTagSignatureRecords);
  if (!entry) return std::vector<SignatureRecordView>{};
  if (entry->type != 7 && entry->type != 1) return std::nullopt;
  return ParseSignatureRecordViews(EntryValue(file, *entry));
}

std::optional<std::vector<SignatureRecord>> PageSignatureRecords(std::span<const std::uint8_t> file,
                                                                 const TiffContainer& container,
                                                                 std::size_t page) {
  if (page < 1 || page > container.pages.size()) return std::nullopt;
  const auto views = DirectorySignatureRecords(file, container.pages[page - 1]);
  if (!views) return std::nullopt;
  std::vector<SignatureRecord> records;
  records.reserve(views->size());
  for (const auto& view : *views) records.push_back(view.Copy());
  return records;
}

std::span<const std::uint8_t> EmbeddedPdf(std::span<const std::uint8_t> file,
                                          const TiffContainer& container) {
  if (container.pages.empty()) return {};
  const TiffEntry* entry = container.pages.front().Find(kTagEmbeddedPdf);
  if (!entry || (entry->type != 7 && entry->type != 1)) return {};
  if (entry->valueSize == 0 || entry->valueSize > kMaxEmbeddedPdfSize) return {};
  return EntryValue(file, *entry);
}

std::array<std::uint8_t, kSealSize> ComputeSeal(std::span<const std::uint8_t> file,
                                                std::size_t sealOffset,
                                                std::span<const std::uint8_t> key) {
  std::array<std::uint8_t, kSealSize> mac{};
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr),
                                                         EVP_MAC_free);
  if (!hmac) return mac;
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(hmac.get()),
                                                                EVP_MAC_CTX_free);
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                               OSSL_PARAM_construct_end()};
  if (!ctx || !EVP_MAC_init(ctx.get(), key.data(), key.size(), params)) return mac;
  const std::uint8_t zeros[kSealSize] = {};
  const std::size_t sealEnd = sealOffset + kSealSize;
  bool ok = sealOffset <= file.size() && kSealSize <= file.size() - sealOffset;
  ok = ok && EVP_MAC_update(ctx.get(), file.data(), sealOffset) &&
       EVP_MAC_update(ctx.get(), zeros, kSealSize) &&
       EVP_MAC_update(ctx.get(), file.data() + sealEnd, file.size() - sealEnd);
  std::size_t length = 0;
  if (!ok || !EVP_MAC_final(ctx.get(), mac.data(), &length, mac.size()) || length != kSealSize) {
    mac.fill(0);
  }
  return mac;
}

IntegrityStatus CheckSeal(std::span<const std::uint8_t> file, const TiffContainer& container,
                          std::span<const std::uint8_t> key) {
  if (container.pages.empty()) return kNotTiff;
  const TiffEntry* seal = container.pages.front().Find(kTagSeal);
  if (!seal) return kNoSeal;
  if ((seal->type != 7 && seal->type != 1) || seal->valueSize != kSealSize) {
    return kSealUnreadable;
  }
  const auto stored = EntryValue(file, *seal);
  const auto computed = ComputeSeal(file, seal->valueOffset, key);
  return CRYPTO_memcmp(stored.data(), computed.data(), kSealSize) == 0 ? kIntact : kChanged;
}

}  // namespace grennix
