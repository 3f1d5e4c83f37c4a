#include "verifier/integrity/field_verification.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "platform/winapi/text_encoding.h"
#include "verifier/integrity/seal_texts.h"
#include "verify/hex_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/shown_text.h"
#include "verify/signatures/byte_range.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kFieldValid = 2051;
constexpr std::uint32_t kMakerFilter = 2113;
constexpr std::uint32_t kChangedAfterSigning = 2310;
constexpr std::uint32_t kInvalidRanges = 2311;
constexpr std::uint32_t kCoversRevision = 2312;
constexpr std::uint32_t kCoversBytes = 2313;
constexpr std::uint32_t kLaterSignatureFollows = 2314;
constexpr std::uint32_t kLaterSignaturePartly = 2315;
constexpr std::uint32_t kNothingCoversTheRest = 2316;
constexpr std::uint32_t kSignerUntrusted = 2317;
constexpr std::uint32_t kNameAndCertificate = 2318;
constexpr std::uint32_t kOnlyCertificate = 2319;
constexpr std::uint32_t kNotInSignedRevision = 2320;
constexpr std::uint32_t kShapeNotTwoRanges = 2321;
constexpr std::uint32_t kShapeNotFromStart = 2322;
constexpr std::uint32_t kShapeOverlapping = 2323;
constexpr std::uint32_t kShapeOutsideFile = 2324;
constexpr std::uint32_t kShapeGapNotContents = 2325;
constexpr std::uint32_t kReplacedLater = 2326;
constexpr std::uint32_t kFieldWithNotes = 2340;
constexpr std::uint32_t kHeadingValid = 2341;
constexpr std::uint32_t kHeadingSealed = 2342;
constexpr std::uint32_t kHeadingSealedChanged = 2343;
constexpr std::uint32_t kHeadingSealBroken = 2344;
constexpr std::uint32_t kSealIntact = 2345;
constexpr std::uint32_t kSealCovers = 2346;
constexpr std::uint32_t kSealDoesNotMatch = 2347;
constexpr std::uint32_t kJudgedAtTimestamp = 2355;
constexpr std::uint32_t kJudgedNow = 2356;
constexpr std::uint32_t kTimestampDoesNotCount = 2357;
constexpr std::uint32_t kHeadingInvalid = 2358;
constexpr std::uint32_t kInvalidRangesNote = 2359;
constexpr std::uint32_t kDamagedNote = 2380;
constexpr std::uint32_t kDamagedField = 2381;
constexpr std::uint32_t kNoFieldName = 2384;
constexpr std::uint32_t kFailureTexts = 2600;  // 2600 + SignatureFailure - 1
constexpr std::uint32_t kNoPlaceOnPage = 2616;
constexpr std::uint32_t kDeclaredLocation = 2617;
constexpr std::uint32_t kDeclaredContact = 2618;
constexpr std::uint32_t kFailureUnknown = 2619;
static_assert(kFailureTexts + static_cast<std::uint32_t>(SignatureFailure::kMakerFilter) - 1 ==
                  kNoPlaceOnPage - 1,
              "one text for each SignatureFailure, in its order");

// Verdicts of this many distinct field values are kept: fields sharing a value (one signature
// dictionary named by many fields) are judged once.
constexpr std::size_t kRecentValues = 8;

// Why an invalid signature does not hold.
std::string FailureText(SignatureFailure failure) {
  if (failure == SignatureFailure::kNone) return LoadString(kFailureUnknown);
  return LoadString(kFailureTexts + static_cast<std::uint32_t>(failure) - 1);
}

// The location and contact information a signature declares, one line each; empty when it
// declares neither.
std::string DeclaredPlaceText(const FieldVerdict& v) {
  std::string text;
  if (!v.location.empty()) {
    text = FormatText(LoadString(kDeclaredLocation), {ShownDeclaredText(v.location)});
  }
  if (!v.contactInfo.empty()) {
    if (!text.empty()) text += '\n';
    text += FormatText(LoadString(kDeclaredContact), {ShownDeclaredText(v.contactInfo)});
  }
  return text;
}

std::string NoPlaceText(const FieldVerdict& v) {
  return v.noPlaceOnPage ? LoadString(kNoPlaceOnPage) : std::string();
}

bool ShapeRefused(RangeShape shape) {
  return shape != RangeShape::kUnchecked && shape != RangeShape::kSignature;
}

std::uint32_t ShapeText(RangeShape shape) {
  switch (shape) {
    case RangeShape::kNotTwoRanges:
      return kShapeNotTwoRanges;
    case RangeShape::kNotFromStart:
      return kShapeNotFromStart;
    case RangeShape::kOverlapping:
      return kShapeOverlapping;
    case RangeShape::kOutsideFile:
      return kShapeOutsideFile;
    default:
      return kShapeGapNotContents;
  }
}

// The declared name, with the certificate's subject beside it when the certificate names
// someone else.
std::string NameText(const FieldVerdict& v) {
  if (!v.declaredFound) return LoadString(kNotInSignedRevision);
  const std::string name = ShownDeclaredText(v.name);
  if (v.signerSubject.empty() || v.name == v.signerDisplayName) return name;
  const std::string subject = Utf16ToUtf8(ShownText(v.signerSubject));
  if (v.name.empty()) return FormatText(LoadString(kOnlyCertificate), {subject});
  return FormatText(LoadString(kNameAndCertificate), {name, subject});
}

// What follows the range a status-1 verdict covers: a later signature, or nothing; and what a
// later update declares in place of this signature's details.
std::string FollowsText(const FieldVerdict& v) {
  std::string text;
  if (v.laterSignature.empty()) {
    text += LoadString(kNothingCoversTheRest);
  } else {
    text +=
        FormatText(LoadString(v.laterReachesEnd ? kLaterSignatureFollows : kLaterSignaturePartly),
                   {Utf16ToUtf8(ShownText(v.laterSignature))});
  }
  if (v.replacedLater) {
    text += '\n';
    text += FormatText(LoadString(kReplacedLater),
                       {ShownDeclaredText(v.laterName), ShownDeclaredText(v.laterReason)});
  }
  return text;
}

// What a status-1 verdict of a signature adds: what the signature covers and what follows it.
std::string ChangedAfterText(const FieldVerdict& v) {
  std::string text = v.revision > 0
                         ? FormatText(LoadString(kCoversRevision),
                                      {v.revision, v.revisions, GroupedNumber(v.signedEnd),
                                       GroupedNumber(v.fileSize)})
                         : FormatText(LoadString(kCoversBytes),
                                      {GroupedNumber(v.signedEnd), GroupedNumber(v.fileSize)});
  return text + '\n' + FollowsText(v);
}

// A seal's verdict, then what a seal shows.
std::string SealText(const FieldVerdict& v) {
  std::string text;
  if (v.valid && v.status == kByteRangeMatch) {
    text = LoadString(kSealIntact);
  } else if (v.valid) {
    text = FormatText(LoadString(kSealCovers),
                      {GroupedNumber(v.signedEnd), GroupedNumber(v.fileSize)}) +
           '\n' + FollowsText(v);
  } else {
    text = LoadString(kSealDoesNotMatch);
    if (ShapeRefused(v.rangeShape)) {
      text +=
          '\n' + FormatText(LoadString(kInvalidRangesNote), {LoadString(ShapeText(v.rangeShape))});
    }
  }
  return text + "\n\n" + SealMeaningText();
}

// For a signature that holds: whether its signer is trusted and why not, and at which time its
// certificate was judged when that matters (a time stamp's time, or the current time for a
// certificate that is not trusted); a time stamp that does not count and why.
std::string TrustText(const FieldVerdict& v) {
  std::string text;
  if (!v.trusted) {
    text = FormatText(LoadString(kSignerUntrusted), {Utf16ToUtf8(ShownText(v.trustProblem))});
  }
  std::string when;
  if (v.trustTime) {
    when = FormatText(LoadString(kJudgedAtTimestamp),
                      {UtcTimeText(*v.trustTime), Utf16ToUtf8(ShownText(v.trustTimeAuthority))});
  } else if (!v.trusted && v.trustTimeSource == TrustTime::kNow) {
    when = LoadString(kJudgedNow);
  }
  for (const std::string& line :
       {when, v.timestampProblem.empty()
                  ? std::string()
                  : FormatText(LoadString(kTimestampDoesNotCount),
                               {Utf16ToUtf8(ShownText(v.timestampProblem))})}) {
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// The whole-file seal beside the field's verdict; what a seal shows is added unless the field
// is itself a seal, whose text says it already.
std::string FileSealText(const FieldVerdict& v) {
  if (!v.fileSeal) return {};
  const std::string verdict = FileSealVerdictText(*v.fileSeal);
  if (verdict.empty() || v.sealed) return verdict;
  return verdict + '\n' + SealMeaningText();
}

// Paragraphs, the empty ones left out.
std::string Paragraphs(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += part;
  }
  return text;
}

// One line: each run of line breaks becomes one blank, after a full stop where the line did
// not end a sentence (OpenSSL's reasons have none).
std::string ReplacedLineBreaks(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      if (std::isalnum(static_cast<unsigned char>(line.back()))) line += '.';
      line += ' ';
    }
  }
  return line;
}

}  // namespace

std::string ShownDeclaredText(std::u16string_view text) {
  // Line breaks and other controls in a declared text would make lines of their own in the box
  // (a second verdict heading, say): each shows as a blank.
  std::u16string shown = ShownText(text);
  for (char16_t& c : shown) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u' ';
  }
  return Utf16ToUtf8(shown);
}

std::string GroupedNumber(std::int64_t value) {
  const char separator = CurrentLanguage() == Language::German ? '.' : ',';
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

SignatureFieldCheck::SignatureFieldCheck(pdflib::PdfLibraryBinding& library,
                                         std::filesystem::path document,
                                         std::filesystem::path trustFolder, ReportSink* reports)
    : library_(library), document_(std::move(document), trustFolder), record_(reports) {
  record_.trustStoreFolder = std::move(trustFolder);
}

PdfRevisionReader* SignatureFieldCheck::Chain() {
  if (shared_) return shared_;
  if (!chain_) chain_ = PdfRevisionReader::Open(document_.path());
  return chain_->get();
}

FieldVerdict SignatureFieldCheck::Verify(std::u16string_view value) {
  JudgeDocumentTimestamps();
  FieldVerdict verdict;
  const auto seen = std::find_if(recent_.begin(), recent_.end(),
                                 [&](const auto& recent) { return recent.first == value; });
  if (seen != recent_.end()) {
    verdict = seen->second;
  } else {
    verdict = Judge(value);
    if (recent_.size() >= kRecentValues) recent_.erase(recent_.begin());
    recent_.emplace_back(std::u16string(value), verdict);
  }
  if (const RawFileSealCheck& seal = FileSeal(); seal.result != kSealNoMarker) {
    verdict.fileSeal = seal;
  }
  return verdict;
}

void SignatureFieldCheck::JudgeDocumentTimestamps() {
  if (timestampsJudged_) return;
  timestampsJudged_ = true;
  const int count = library_.FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    if (library_.FormFieldType(i) != kSignatureFieldType) continue;
    const std::u16string value = library_.FormFieldValue(i);
    std::u16string subFilter;
    if (FindDictionaryValue(value, u"/SubFilter ", u'/', u'\n', subFilter) &&
        EqualsNoCase(subFilter, u"ETSI.RFC3161")) {
      Verify(value);
    }
  }
}

const RawFileSealCheck& SignatureFieldCheck::FileSeal() {
  if (fileSeal_) return *fileSeal_;
  fileSeal_.emplace();
  fileSeal_->result = kSealNoMarker;
  ByteRangeReader& reader = document_.reader();
  if (!reader.is_open()) return *fileSeal_;
  // The marker is looked for piece by piece (a marker across two pieces is found in the bytes
  // kept from the previous one); only a file that carries it is read whole.
  bool found = false;
  std::vector<std::uint8_t> tail;  // the last bytes of the previous pieces, fewer than a marker
  reader.FeedPrefix(reader.fileSize(), [&](const std::uint8_t* data, std::size_t length) {
    if (found) return;
    std::vector<std::uint8_t> junction = tail;
    junction.insert(junction.end(), data, data + std::min(length, kRawFileSealMarkerSize - 1));
    found = FindRawFileSealMarker(junction) >= 0 ||
            FindRawFileSealMarker(std::span<const std::uint8_t>(data, length)) >= 0;
    tail.insert(tail.end(), data + (length - std::min(length, kRawFileSealMarkerSize - 1)),
                data + length);
    if (tail.size() >= kRawFileSealMarkerSize) {
      tail.erase(tail.begin(),
                 tail.end() - static_cast<std::ptrdiff_t>(kRawFileSealMarkerSize - 1));
    }
  });
  if (!found) return *fileSeal_;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(reader.fileSize()));
  if (reader.FeedPrefix(reader.fileSize(), [&](const std::uint8_t* data, std::size_t length) {
        bytes.insert(bytes.end(), data, data + length);
      })) {
    *fileSeal_ = CheckRawFileSeal(bytes);
  }
  return *fileSeal_;
}

FieldVerdict SignatureFieldCheck::Judge(std::u16string_view value) {
  FieldVerdict v;
  v.result = VerifyPdfSignatureDictionary(record_, document_, value, v.valid, &v.status);
  v.trusted = record_.trusted;
  v.trustProblem = record_.trustProblem;
  v.trustTimeSource = record_.trustTimeSource;
  v.trustTime = record_.trustTime;
  v.trustTimeAuthority = record_.trustTimeAuthority;
  v.timestampProblem = record_.timestampProblem;
  v.sealed = record_.sealed;
  // A document time stamp that holds vouches for every signature before it.
  if (v.valid && record_.timestampTime) {
    if (const std::optional<ByteRanges> ranges = ParseByteRange(record_.byteRange)) {
      document_.AddDocumentTimestamp(
          {ranges->a + ranges->b, *record_.timestampTime, record_.signerDisplayName});
    }
  }
  v.rangeShape = record_.rangeShape;
  v.failure = v.valid ? SignatureFailure::kNone : record_.failure;
  v.name = record_.shown.name;
  v.reason = record_.shown.reason;
  v.signingTime = record_.shown.signingTime;
  v.location = record_.shown.location;
  v.contactInfo = record_.shown.contactInfo;
  v.signerSubject = record_.signerSubject;
  v.signerDisplayName = record_.signerDisplayName;
  v.signedEnd = record_.signedEnd;
  v.fileSize = record_.fileSize;
  if (!v.valid || v.status != kByteRangeMatchWithMoreBytes) return v;

  // Changed after this signature: what it covers, what follows, and what it declared when it
  // was made.
  // The revisions are the file's cross-reference chain's: a "%%EOF" inside a stream ends none.
  if (PdfRevisionReader* chain = Chain(); chain && chain->complete()) {
    v.revision = chain->RevisionEndingAt(v.signedEnd);
    v.revisions = chain->revisions();
  }
  const SignatureEnd* latest = nullptr;
  for (const SignatureEnd& other : SignatureEnds()) {
    if (other.end > v.signedEnd && (!latest || other.end > latest->end)) latest = &other;
  }
  if (latest) {
    v.laterSignature = latest->title;
    v.laterReachesEnd = latest->end == v.fileSize;
  }
  const Declared declared = SignedRevisionDeclared(record_);
  v.declaredFound = declared.found;
  if (declared.found &&
      (record_.GetName() != declared.name || record_.GetReason() != declared.reason)) {
    v.replacedLater = true;
    v.laterName = v.name;
    v.laterReason = v.reason;
  }
  v.name = declared.shown.name;
  v.reason = declared.shown.reason;
  v.signingTime = declared.shown.signingTime;
  v.location = declared.shown.location;
  v.contactInfo = declared.shown.contactInfo;
  return v;
}

SignatureFieldCheck::Declared SignatureFieldCheck::SignedRevisionDeclared(
    const SignatureFieldInfo& record) {
  const auto key = std::make_tuple(record.signedEnd, record.contents);
  if (auto found = declared_.find(key); found != declared_.end()) return found->second;
  Declared declared;
  const std::optional<ByteRanges> ranges = ParseByteRange(record.byteRange);
  std::vector<std::uint8_t> revision;
  if (ranges && record.signedEnd > 0) {
    revision.reserve(static_cast<std::size_t>(record.signedEnd));
    if (!document_.reader().FeedPrefix(record.signedEnd,
                                       [&](const std::uint8_t* data, std::size_t length) {
                                         revision.insert(revision.end(), data, data + length);
                                       })) {
      revision.clear();
    }
  }
  // The signed revision as a document of its own: the field whose dictionary holds the same
  // ranges and the same signature value is the one this signature was made in.
  if (!revision.empty() && library_.LoadFromBytes(revision) == 1) {
    const int loaded = library_.SelectedDocument();
    SignatureFieldInfo earlier;
    // The revision's form is read only as far as the field found: in a form of a hundred
    // thousand fields whose first is the one, that field.
    for (int i = 1; !declared.found && library_.FormFieldExists(i); ++i) {
      if (library_.FormFieldType(i) != kSignatureFieldType) continue;
      const std::u16string earlierValue = library_.FormFieldValue(i);
      if (ReadPdfSignatureDictionary(earlier, earlierValue) < 0) continue;
      const std::optional<ByteRanges> earlierRanges = ParseByteRange(earlier.byteRange);
      if (!earlierRanges || earlierRanges->a != ranges->a || earlierRanges->b != ranges->b ||
          earlierRanges->c != ranges->c || earlierRanges->d != ranges->d ||
          earlier.contents != record.contents) {
        continue;
      }
      declared = {true, earlier.GetName(), earlier.GetReason(), earlier.GetSigningTime(),
                  earlier.shown};
    }
    library_.RemoveDocument(loaded);
  }
  declared_.emplace(key, declared);
  return declared;
}

const std::vector<SignatureFieldCheck::SignatureEnd>& SignatureFieldCheck::SignatureEnds() {
  if (signatureEnds_) return *signatureEnds_;
  signatureEnds_.emplace();
  const int count = library_.FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    if (library_.FormFieldType(i) != kSignatureFieldType) continue;
    const std::u16string value = library_.FormFieldValue(i);
    std::u16string byteRange;
    if (!FindDictionaryValue(value, u"/ByteRange ", u'[', u']', byteRange)) continue;
    if (const std::optional<ByteRanges> ranges = ParseByteRange(byteRange)) {
      signatureEnds_->push_back({ranges->end(), library_.FormFieldTitle(i)});
    }
  }
  return *signatureEnds_;
}

std::string UtcTimeText(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return std::to_string(time);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

std::string FieldVerdictText(std::string_view title, const FieldVerdict& v) {
  const std::string name = NameText(v);
  const std::string reason = ShownDeclaredText(v.reason);
  const std::string time = ShownDeclaredText(v.signingTime);
  const std::string field = ShownText(title);
  // The plain message when there is nothing to add, else the heading with the notes: the
  // verdict's finding first (what changed after signing, what a seal covers, why a signature
  // does not hold, whether its signer is trusted), where it is read first; then what the
  // signature declares beside its name and the rest; that it has no place on a page last.
  const std::string declared = DeclaredPlaceText(v);
  const std::string noPlace = NoPlaceText(v);
  auto notesOf = [&](std::initializer_list<std::string> verdictNotes) {
    std::string notes;
    for (const std::string& note : verdictNotes) {
      notes = Paragraphs({notes, note});
      if (&note == verdictNotes.begin()) notes = Paragraphs({notes, declared});
    }
    return Paragraphs({notes, noPlace});
  };
  auto withNotes = [&](std::uint32_t heading, const std::string& notes) {
    return FormatText(LoadString(kFieldWithNotes),
                      {LoadString(heading), field, name, reason, time, notes});
  };
  const std::string fileSeal = FileSealText(v);
  if (v.sealed) {
    const std::uint32_t heading = !v.valid                                   ? kHeadingSealBroken
                                  : v.status == kByteRangeMatchWithMoreBytes ? kHeadingSealedChanged
                                                                             : kHeadingSealed;
    return withNotes(heading, notesOf({SealText(v), fileSeal}));
  }
  if (v.valid && v.status == kByteRangeMatchWithMoreBytes) {
    return FormatText(
        LoadString(kChangedAfterSigning),
        {field, name, reason, time, notesOf({ChangedAfterText(v), TrustText(v), fileSeal})});
  }
  if (v.valid) {
    // An untrusted signer is said: the name shown is only what the signer wrote into the field.
    const std::string notes = notesOf({TrustText(v), fileSeal});
    if (notes.empty()) return FormatText(LoadString(kFieldValid), {field, name, reason, time});
    return withNotes(kHeadingValid, notes);
  }
  if (v.result == kMakerFilterSignature) return LoadString(kMakerFilter);
  if (ShapeRefused(v.rangeShape)) {
    const std::string shape = LoadString(ShapeText(v.rangeShape));
    const std::string notes = notesOf({fileSeal});
    if (notes.empty()) {
      return FormatText(LoadString(kInvalidRanges), {field, name, reason, time, shape});
    }
    return withNotes(kHeadingInvalid,
                     notesOf({FormatText(LoadString(kInvalidRangesNote), {shape}), fileSeal}));
  }
  // Every invalid signature says why it does not hold.
  return withNotes(kHeadingInvalid, notesOf({FailureText(v.failure), fileSeal}));
}

bool HasNoPlaceOnPage(pdflib::PdfLibraryBinding& library, int index) {
  if (library.FormFieldPage(index) < 1) return true;
  // As the field's rectangle is made (edges truncated toward zero): under one unit is none.
  const double width = library.FormFieldBound(index, 2);
  const double height = library.FormFieldBound(index, 3);
  return !(std::fabs(width) >= 1.0) || !(std::fabs(height) >= 1.0);
}

SignatureFieldValue ReadSignatureFieldValue(pdflib::PdfLibraryBinding& library, int index) {
  SignatureFieldValue value{library.FormFieldValue(index)};
  if (!value.hasSignature()) value.damaged = library.FormFieldValueDamaged(index);
  return value;
}

std::string DamagedFieldText(std::string_view title) {
  const std::string field = title.empty() ? LoadString(kNoFieldName) : ShownText(title);
  return FormatText(LoadString(kDamagedField), {field, DamagedFieldNote()});
}

std::string DamagedFieldNote() {
  return LoadString(kDamagedNote);
}

std::string FieldVerdictNote(const FieldVerdict& v) {
  std::string note;
  if (v.sealed) {
    note = SealText(v);
  } else if (v.valid && v.status == kByteRangeMatchWithMoreBytes) {
    note = Paragraphs({ChangedAfterText(v), TrustText(v)});
  } else if (v.valid) {
    note = TrustText(v);
  } else if (ShapeRefused(v.rangeShape)) {
    note = LoadString(ShapeText(v.rangeShape));
  } else {
    note = FailureText(v.failure);
  }
  return ReplacedLineBreaks(Paragraphs({note, NoPlaceText(v)}));
}

const char* FieldVerdictWord(const FieldVerdict& v) {
  if (v.sealed) return SealWord(v.valid);
  return v.valid ? "VALID" : "INVALID";
}

}  // namespace dokmora
