#pragma once
// The shape of a signature's byte ranges (see RangeShape): checked before any cryptography,
// because ranges of another shape let a signature made for other bytes pass as this one.

#include <string_view>

#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"

// `byteRange` is the /ByteRange value (white space trimmed), `contents` the dictionary's
// /Contents hexadecimal digits as the dictionary text holds them. The gap between the ranges
// must be '<', those digits (PDF white space between them allowed, as the file may break
// them into lines), then '>'. Reads only the gap from the file.
RangeShape CheckRangeShape(std::u16string_view byteRange, std::u16string_view contents,
                           ByteRangeReader& reader);
