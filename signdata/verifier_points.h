#pragma once
// The points of a readable sign-data blob in the verifier, as its graph dialog plots them and its
// export lists them. The verifier's own parse (CRawData::ParseBlob, verifier form) yields points
// only for a zlib-compressed payload; a payload stored as it stands, enciphered or not, is
// just as readable, and the verifier shows it too.

#include <optional>
#include <span>

#include "signdata/raw_data.h"

// Reads `blob` for `record` (a verifier-form record):
//  - a compressed payload by CRawData::ParseBlob (verifier form) of a copy, so the caller's blob
//    stays as it is: the converter's whole block, unfiltered;
//  - a payload stored as it stands by CRawData::ParseEncipheredBlobBuffer (deciphered first when
//    the header says so; versions 8, 9 and 10): the header's A + B points, unfiltered; the
//    record then takes the header's device type, pad extent and resolutions, as the parse does.
// Nothing when the blob yields no points. The points do not fill the record: pass them to
// CRawData::LoadPoints or CRawData::SetPoints.
std::optional<CRawData::Points> VerifierBlobPoints(CRawData& record,
                                                   std::span<const std::uint8_t> blob);
