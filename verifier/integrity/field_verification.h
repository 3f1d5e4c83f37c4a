#pragma once
// The integrity check of a PDF's signature fields, without windows: what the verifier's
// integrity check shows and what the field checker prints come from here, so both judge a
// field alike.
//
// A field's verdict says what its signature covers. ByteRangeStatus 1 means that the document
// was changed after this signature: the verdict then names the revision the signature covers
// (revision k of n, bytes 0 to c + d of the file), whether what follows is the revision of a
// later signature in the document, and takes the name, reason and time from the signature
// dictionary as the signed revision holds it, since a later update can replace that dictionary
// with one that declares another signer or reason.
//
// A seal is not a signature: a field sealed with the maker's DictionarySeal reads "sealed" with
// the seal's verdict and what a seal shows, never VALID. A document that also carries the
// maker's whole-file seal has that seal's verdict beside each field's.
//
// A signer's certificate is judged at the time a valid time stamp vouches the signature existed
// by (its own signature time stamp, or a document time stamp over its revision: the check judges
// the document's time stamps before any other field), else at the current time; never at the
// time the signer gives itself.
//
// Checking a document with many fields repeats no work: fields whose values are equal share one
// verdict, the digests of equal ranges are made once and the trusted roots read once (see
// DocumentVerification).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/winapi/hresult.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range_verification.h"
#include "verify/signatures/document_seal.h"
#include "verify/signatures/document_verification.h"

class ReportSink;
namespace pdflib {
class PdfLibraryBinding;
}

namespace dokmora {

inline constexpr int kSignatureFieldType = 6;

struct FieldVerdict {
  HRESULT result = E_FAIL;
  bool valid = false;
  int status = kByteRangeNotChecked;
  bool trusted = false;
  std::u16string trustProblem;
  // When the certificate was judged, and by whose time stamp (see SignatureFieldInfo).
  TrustTime trustTimeSource = TrustTime::kNow;
  std::optional<std::int64_t> trustTime;
  std::u16string trustTimeAuthority;
  std::u16string timestampProblem;
  // The verdict is the maker's DictionarySeal's, not a signature's.
  bool sealed = false;
  // The document's whole-file seal, when it carries one, reported beside the field's verdict.
  std::optional<RawFileSealCheck> fileSeal;
  RangeShape rangeShape = RangeShape::kUnchecked;
  // Why the signature does not hold, when it does not (see SignatureFailure).
  SignatureFailure failure = SignatureFailure::kNone;
  // What the field declares, decoded as a person reads it (see DeclaredTexts). For status 1
  // from the signed revision's dictionary; when that cannot be found there, `declaredFound` is
  // false and they are empty.
  std::u16string name, reason, signingTime, location, contactInfo;
  bool declaredFound = true;
  // Status 1, when the document's current dictionary declares another name or reason than the
  // signed one: what it declares now.
  bool replacedLater = false;
  std::u16string laterName, laterReason;
  // The certificate that proved the signature (empty when none did).
  std::u16string signerSubject, signerDisplayName;
  // Where the signed range ends and how long the file is (-1 when not known); for status 1 the
  // revision that ends there (0 when none does) of how many.
  std::int64_t signedEnd = -1;
  std::int64_t fileSize = -1;
  int revision = 0;
  int revisions = 0;
  // Status 1: the field of the signature whose ranges reach furthest beyond this one's, if any,
  // and whether they reach the end of the file.
  std::u16string laterSignature;
  bool laterReachesEnd = false;
  // The field's widget is on no page, or covers no area of its page: nothing in the document
  // as drawn shows this signature (see HasNoPlaceOnPage). Set by whoever knows where the field
  // is (the check judges the value alone).
  bool noPlaceOnPage = false;
};

// A signature field's value as the field walks take it: the signature dictionary's text, or
// none. Without a text the field is unsigned, unless the document lost the value the field
// names (`damaged`): such a field was signed and nothing of its signature can be checked.
struct SignatureFieldValue {
  std::u16string text;
  bool damaged = false;

  bool hasSignature() const { return text.size() > 1; }
};

// Whether signature field `index` of the library's selected document shows nowhere: its widget
// is on no page, or is less than one unit wide or high (an invisible signature, as signing tools
// write one: /Rect [0 0 0 0]), or its edges are no numbers.
bool HasNoPlaceOnPage(pdflib::PdfLibraryBinding& library, int index);

// The value of field `index` of the library's selected document.
SignatureFieldValue ReadSignatureFieldValue(pdflib::PdfLibraryBinding& library, int index);

class SignatureFieldCheck {
 public:
  // `library` has `document` loaded and selected, and keeps it so while the check is used.
  // Reports of the verification layer go to `reports`.
  SignatureFieldCheck(pdflib::PdfLibraryBinding& library, std::filesystem::path document,
                      std::filesystem::path trustFolder, ReportSink* reports = nullptr);
  SignatureFieldCheck(const SignatureFieldCheck&) = delete;
  SignatureFieldCheck& operator=(const SignatureFieldCheck&) = delete;

  // The verdict of the field whose value (signature dictionary text) is `value`.
  FieldVerdict Verify(std::u16string_view value);

  DocumentVerification& document() { return document_; }

  // Reads the document's revisions from `file` (the caller's reading of the same document, which
  // outlives the check) rather than reading the file once more.
  void UseRevisions(PdfRevisionReader* file) { shared_ = file; }

  // The document's whole-file seal: its check when the file carries the marker (the file is
  // then read whole, as the seal is a checksum over all of it), else result kSealNoMarker.
  // Checked once.
  const RawFileSealCheck& FileSeal();

 private:
  struct Declared {
    bool found = false;
    std::u16string name, reason, signingTime;  // as read, for comparing
    DeclaredTexts shown;
  };
  struct SignatureEnd {
    std::int64_t end;
    std::u16string title;
  };
  FieldVerdict Judge(std::u16string_view value);
  // Judges the document's time stamps first, so that the signatures they cover are judged at
  // their time.
  void JudgeDocumentTimestamps();
  Declared SignedRevisionDeclared(const SignatureFieldInfo& record);
  const std::vector<SignatureEnd>& SignatureEnds();

  pdflib::PdfLibraryBinding& library_;
  DocumentVerification document_;
  SignatureFieldInfo record_;
  std::vector<std::pair<std::u16string, FieldVerdict>> recent_;
  std::map<std::tuple<std::int64_t, std::u16string>, Declared> declared_;
  std::optional<std::vector<SignatureEnd>> signatureEnds_;
  bool timestampsJudged_ = false;
  std::optional<RawFileSealCheck> fileSeal_;
  // The file read for its revisions, when a verdict first needs them, or the caller's reading.
  std::optional<std::unique_ptr<PdfRevisionReader>> chain_;
  PdfRevisionReader* shared_ = nullptr;
  PdfRevisionReader* Chain();
};

// The message the integrity check shows for the field `title` (strings 2051, 2052, 2113, 2310,
// 2311, and 2340 with a heading for a verdict with notes: a seal's, a signer's trust, the file
// seal beside).
std::string FieldVerdictText(std::string_view title, const FieldVerdict& verdict);

// The message the integrity check shows for the damaged field `title` (string 2381 with 2380;
// an empty title is named as such).
std::string DamagedFieldText(std::string_view title);

// What the field checker says of a damaged field (string 2380).
std::string DamagedFieldNote();

// The field checker's word for a damaged field.
inline constexpr const char* kDamagedWord = "DAMAGED";

// What the verdict says beyond its word, on one line: for status 1 what the signature covers
// and what follows it; for ranges of a wrong shape what is wrong; for any other invalid
// signature why it does not hold; for a seal its verdict and what a seal shows; an untrusted
// signer and why, and at which time its certificate was judged when that was a time stamp's;
// that the signature has no place on a page. Empty when there is nothing to add.
std::string FieldVerdictNote(const FieldVerdict& verdict);

// The field checker's word for the verdict: VALID or INVALID for a signature, SEALED or
// SEAL-BROKEN for a seal.
const char* FieldVerdictWord(const FieldVerdict& verdict);

// A time in seconds since 1970 as "2010-06-01 12:00:00 UTC".
std::string UtcTimeText(std::int64_t time);

// A text that a signature declares, as a message shows it: every control character (line
// breaks and tabs among them) a blank, so that a declared text adds no lines of its own to the
// verdict, and shortened as ShownText shortens a text from a file.
std::string ShownDeclaredText(std::u16string_view text);

// A byte count with the thousands grouped as the current language writes them ("16,288").
std::string GroupedNumber(std::int64_t value);

}  // namespace dokmora
