#include "platform/crypto/asn1_time.h"

#include <ctime>

namespace crypto::detail {

std::optional<std::int64_t> Asn1TimeToUnix(const ASN1_TIME* time) {
  std::tm tm{};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return std::nullopt;
  return static_cast<std::int64_t>(timegm(&tm));
}

}  // namespace crypto::detail
