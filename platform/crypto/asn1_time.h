#pragma once
// ASN.1 times as seconds since 1970 (internal to this library).

#include <openssl/asn1.h>

#include <cstdint>
#include <optional>

namespace crypto::detail {

std::optional<std::int64_t> Asn1TimeToUnix(const ASN1_TIME* time);

}  // namespace crypto::detail
