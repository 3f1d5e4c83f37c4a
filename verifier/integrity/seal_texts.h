#pragma once
// What the integrity check says about the maker's seals. A seal is not a signature: an intact
// seal shows that the file was not changed by accident, not who made it nor that nobody forged
// it (anyone holding one sealed document can seal another), so no seal is ever shown as VALID.
// Every seal verdict comes with that sentence.

#include <string>

#include "verify/signatures/document_seal.h"

namespace dokmora {

// What a seal shows and what it does not (string 2348).
std::string SealMeaningText();

// The verdict of a whole-file seal in one paragraph (2349 intact, 2350 changed, 2351 extended
// over appended bytes, 2352 unreadable); empty when the document carries none.
std::string FileSealVerdictText(const RawFileSealCheck& check);

// The integrity check's message for a document checked by its whole-file seal alone: 2353
// (intact, with what a seal shows), 2354 (extended over appended bytes), 2049 (no seal) or 2050
// (any other failure); and its icon.
struct SealMessage {
  std::string text;
  unsigned icon;
};
SealMessage FileSealMessage(const RawFileSealCheck& check);

// The field checker's verdict word for a seal: "SEALED" when it holds over what it covers,
// "SEAL-BROKEN" when not.
const char* SealWord(bool holds);

}  // namespace dokmora
