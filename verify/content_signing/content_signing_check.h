#pragma once
// The integrity check of one content-signing field, without a key: hash 1 over the image the pad
// signed, hash 2 over the biometric part of the encrypted sign data, the pad's RSA signature over
// them, in Standard mode the checksum of the document before signing, and where in the file the
// record was written (content_signing_fields.h). The outcome says exactly what the signature
// vouches for: it is VALID only when the pad's signature holds and covers an image that can be
// shown; a record followed by later revisions, or whose update changed more than its field, or
// in a file whose markers disagree with its cross-reference chain, is CHANGED AFTER SIGNING,
// whatever those revisions hold, and its text says what the update changed besides the field,
// how many bytes follow and which content-signing fields were added after it, each with its own
// verdict. Nothing vouches for a record whose update could not be read whole: it is INVALID.
//
// The verifier's dialog shows the text ContentSigningResultText builds; the record keeps what
// the pad security view reads (mode, algorithms, scheme, signer, hash 2 status, checksum).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winapi/hresult.h"
#include "verify/content_signing/content_signature.h"
#include "verify/content_signing/content_signing_fields.h"
#include "verify/keys/pad_signature.h"
#include "verify/signature_field_info.h"

enum class ContentSigningVerdict : std::uint8_t { kValid, kInvalid, kChangedAfterSigning };

// What a field's check came to, as the verdict of an earlier field names it: its verdict, or why
// it was not checked.
enum class ContentSigningStanding : std::uint8_t {
  kValid,
  kChangedAfterSigning,
  kInvalid,
  kUnreadable,  // the record does not decode
  kNoSignData,  // the record holds no sign data
};

// A content-signing field added after another field's record was written (or whose own record
// was written after it).
struct LaterContentSigning {
  std::u16string title;
  ContentSigningStanding standing = ContentSigningStanding::kInvalid;
};

struct ContentSigningFindings {
  ContentSigningVerdict verdict = ContentSigningVerdict::kInvalid;
  // The status of the field's hash, checksum and image steps, as the run reports it.
  HRESULT status = E_FAIL;
  std::vector<std::uint8_t> hash1;  // over the image
  std::vector<std::uint8_t> hash2;  // over the biometric part (none for sign-data version 10)
  PadSignatureCoverage covers;      // what the pad's signature vouches for
  bool noImage = false;
  bool imageNotShowable = false;  // the image is no bitmap that can be shown
  bool noBiometricPart = false;   // the sign data's lengths point outside them
  bool standardMode = false;
  bool noDocumentLength = false;  // Standard mode without a ContentLength
  bool checksumFailed = false;    // Standard mode: the document could not be hashed
  // What the check left in the record, kept for the verdict text.
  std::u16string checksum;       // Standard mode: Base64 of the document's digest
  HRESULT hash2Status = E_FAIL;  // the pad signature's verdict, S_OK valid
  PadCertificateCheck padCertificate = PadCertificateCheck::kNotChecked;
  std::u16string padCertificateProblem;
  std::int64_t fileLength = -1;  // -1: the file could not be measured
  bool fileShorter = false;      // the file ends before the RevisionLength the record names
  ContentSigningPlace place;     // the revision the record was written in
  // The content-signing fields added after this record was written, the first
  // kMostLaterFieldsNamed of them in field order, and how many more there are (filled by
  // JudgeContentSigningFields, or by the caller). A forger can add thousands: each verdict
  // keeps a short list, never all of them.
  std::vector<LaterContentSigning> later;
  std::size_t laterUnnamed = 0;
};

inline constexpr std::size_t kMostLaterFieldsNamed = 50;

// Checks `cs` against `document`; `place` is where the record was written in it
// (LocateContentSigningRevisions). The caller resets the record for the field (a decryption of
// its sign data may then fill the pad's items); this sets the field's mode, algorithms, scheme,
// signer certificate, pad signature verdict and checksum, and empties what an earlier field left
// of them.
ContentSigningFindings CheckContentSignature(const ContentSignature& cs,
                                             const std::filesystem::path& document,
                                             const ContentSigningPlace& place,
                                             SignatureFieldInfo& record);

// One content-signing field of a document as the integrity check judges it.
struct ContentSigningJudgement {
  ContentSigningStanding standing = ContentSigningStanding::kUnreadable;
  // For a field that was checked (a readable record with sign data):
  ContentSigningFindings found;
  std::string text;  // ContentSigningResultText
};

// Judges every field of `fields` (read and located, content_signing_fields.h) of `document`, in
// their order, each with `record` reset for it (its trusted pad makers stay); a field's
// findings name the fields written after it with their standings. Fields without data stand as
// kUnreadable and are named by no other field.
std::vector<ContentSigningJudgement> JudgeContentSigningFields(
    const std::vector<ContentSigningFieldRecord>& fields, const std::filesystem::path& document,
    SignatureFieldInfo& record);

// The status, word and note of a field as the field checker prints it: 0 VALID with nothing
// after it, 1 VALID for what it covers with later revisions after it or more changed by its
// update, 2 INVALID, 4 INVALID when
// the field was not checked (its record does not decode or holds no sign data); the note is the
// verdict text after its heading on one line (for a field not checked: why).
struct ContentSigningLine {
  int status = 4;
  bool valid = false;
  bool trusted = false;  // a trusted pad maker vouches for the pad of a field that holds
  std::string note;
};
ContentSigningLine ContentSigningFieldLine(const ContentSigningFieldRecord& field,
                                           const ContentSigningJudgement& judged);

// The checksum as the result shows it: a text longer than 40 characters gets a blank at index
// 6, 13, 20, 27, 34 and 41 of the growing text (six groups of six characters).
std::u16string GroupedChecksum(std::u16string checksum);

// The result text of the dialog, in the string table's language: the verdict heading with the
// field name, the signer, "n/a" as reason and the signing time; then what changed after signing
// (what the record's update changed besides the field, the revision the record was written in
// with what follows it), read first; in Standard mode the checksum block; what the signature
// covers and why a verdict is not VALID; and whether the pad's certificate comes from a trusted
// pad maker.
std::string ContentSigningResultText(const ContentSignature& cs,
                                     const ContentSigningFindings& findings);

// The digest algorithm a record's BioAlgorithm or DocAlgorithm names: "SHA512" SHA-512, any
// other text SHA-256.
std::uint32_t ContentSigningAlgorithm(std::u16string_view name);
