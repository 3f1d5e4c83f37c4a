#pragma once
// Readers of a PDF signature field's decrypted biometric record and of the field's XML
// information. The record is 8-bit text (Windows-1252) of tagged values, each a tag in angle
// brackets followed by its value up to the next '<', and the sign data itself: raw bytes after
// "<SIGN_DATA>" or Base64 text after "<biometric>", each ended by its 12-byte closing tag. The
// XML information (`xmlInfo` of the field record) names the signer's user, the software
// version, the XML encoding and the machine. Pure code over bytes and texts; no state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"

// What FindBiometricRecordTags reads from a record besides the sign data. The caller presets
// the pad serial, the pad model and the machine (a record that does not name them keeps the
// preset) and the device type; the hash algorithm, the document hash and the signed length
// are emptied by every read.
struct BiometricRecordTags {
  std::uint32_t deviceType = 0;  // deviceType of the sign data's header (12 bytes or more)
  std::u16string padSerial;      // <PADSERIALNUMBER>, <padid>
  std::u16string padModel;       // <padmodel>, <PADMODELNUMBER>
  std::u16string machine;        // <MACHINE>, <machine>
  std::u16string hashAlgorithm;  // <docAlgorithm>, <algorithm>, <DOC-HASH ALGO> ("SHA256" of
                                 // the last as "SHA-256")
  std::u16string documentHash;   // <docHash>, <hash>, <DOC-HASH VALUE>
  std::u16string signedLength;   // <contentLength>, <DOC-HASH RANGE>, <DOC-HASH FILELENGTH>
};

// Reads the tags of `block` (the later tag of one target wins, in the order listed above) and
// replaces the block by the sign data it carries: the bytes between "<SIGN_DATA>" and the last
// "</SIGN_DATA>" after it, or else the Base64 text between "<biometric>" and the first
// "</biometric>" after it, decoded (text that does not decode leaves the block as it was). The
// sign data's header flag 0x0004 is cleared and its device type read when the sign data hold
// 12 bytes or more. A range value "0 N" (the range starting at byte 0) gives the signed length
// N; any other value stays as written. S_OK; an empty block is S_OK with nothing read; E_FAIL
// for sign data without a closing tag or with no byte before it.
HRESULT FindBiometricRecordTags(std::vector<std::uint8_t>& block, BiometricRecordTags& tags);

// The signed length as a number: decimal digits with optional blanks around them, below 2^32;
// 0 for any other text (no length).
std::uint32_t ParseSignedLength(std::u16string_view text);

// The signer's user from the XML information: S_OK when one was found (then `user` is set),
// E_FAIL otherwise (`user` unchanged).
HRESULT GetRecordUserId(std::u16string_view xmlInfo, std::u16string& user);
// The text between "<VERSION>" and "</VERSION>" (any case); emptied when there is none.
void GetRecordVersion(std::u16string_view xmlInfo, std::u16string& version);
// The encoding of the XML declaration, upper case, blanks removed; unchanged when the
// declaration names none in double quotes.
void GetRecordEncoding(std::u16string_view xmlInfo, std::u16string& encoding);
// The machine: S_OK when one was found, E_FAIL otherwise (`machine` unchanged).
HRESULT GetRecordMachine(std::u16string_view xmlInfo, std::u16string& machine);
