#pragma once
// PDF dates ("D:YYYYMMDDHHmmSSOHH'mm'"), for the time at which a signer's certificate must have
// been valid when the signature carries no time of its own.

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since 1970 (UTC). Every part after the year is optional, the "D:" prefix too; the
// offset O is '+', '-' or 'Z'. Nothing when the text is not such a date.
std::optional<std::int64_t> ParsePdfDate(std::u16string_view text);
