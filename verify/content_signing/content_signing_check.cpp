/*
 * Judges content-signing records against the document that holds them and puts the results into
 * words. JudgeContentSigningFields works in two passes: the first checks each distinct record, the
 * second adds the fields that came later and builds the texts, which need every standing to be
 * known. CheckContentSignature recomputes the hashes, has the pad's signature tested against them
 * and folds the outcome into one verdict. Notes turns the findings into lines, which
 * ContentSigningResultText sets under a heading and ContentSigningFieldLine flattens into one
 * status line. The SignatureFieldInfo passed along is shared working state, so results are copied
 * out of it before the next check.
 */
#include "verify/content_signing/content_signing_check.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "platform/crypto/hash.h"
#include "platform/padlib/content_signing_block.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "verify/content_signing/content_signing_image.h"
#include "verify/keys/document_hash.h"
#include "verify/shown_text.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

// Identifiers for LoadString. FormatText fills the placeholders of the loaded texts, so the
// number, order and types of the arguments given below must stay in step with the string table.
constexpr std::uint32_t kChecksumLabel = 2095;
constexpr std::uint32_t kNotApplicable = 2100;
constexpr std::uint32_t kValidHeading = 2107;
constexpr std::uint32_t kInvalidHeading = 2108;
constexpr std::uint32_t kPadNotTrusted = 2365;
constexpr std::uint32_t kPadNotChecked = 2366;
constexpr std::uint32_t kChangedHeading = 2420;
constexpr std::uint32_t kCoversBoth = 2421;
constexpr std::uint32_t kCoversImageOnly = 2422;
constexpr std::uint32_t kCoversBiometricOnly = 2423;
constexpr std::uint32_t kSignatureDoesNotMatch = 2424;
constexpr std::uint32_t kNoSignature = 2425;
constexpr std::uint32_t kNoBiometricPart = 2426;
constexpr std::uint32_t kNoImage = 2427;
constexpr std::uint32_t kOnlyByChecksum = 2428;
constexpr std::uint32_t kNotCompared = 2429;
constexpr std::uint32_t kChecksumFailed = 2430;
constexpr std::uint32_t kNoDocumentLength = 2431;
constexpr std::uint32_t kFileShorter = 2432;
constexpr std::uint32_t kNoSignData = 2436;
constexpr std::uint32_t kRecordUnreadable = 2054;
constexpr std::uint32_t kChangedAfter = 2441;
constexpr std::uint32_t kLaterFields = 2442;
constexpr std::uint32_t kNoLaterField = 2443;
constexpr std::uint32_t kStandingValid = 2444;
constexpr std::uint32_t kStandingInvalid = 2445;
constexpr std::uint32_t kStandingChanged = 2446;
constexpr std::uint32_t kStandingUnreadable = 2447;
constexpr std::uint32_t kStandingNoSignData = 2448;
constexpr std::uint32_t kRevisionLengthDiffers = 2449;
constexpr std::uint32_t kImageNotShowable = 2450;
constexpr std::uint32_t kNotLocated = 2451;
constexpr std::uint32_t kValidForWhatItCovers = 2453;
constexpr std::uint32_t kUpdateChangedMore = 2500;
constexpr std::uint32_t kUpdateUnreadable = 2519;
constexpr std::uint32_t kPagesNotDrawn = 2565;
constexpr std::uint32_t kMarkersDisagree = 2520;
constexpr std::uint32_t kUnmarkedRevision = 2521;
constexpr std::uint32_t kRevisionOutOfOrder = 2522;
constexpr std::uint32_t kStrayMarker = 2523;
constexpr std::uint32_t kMoreUnnamed = 2524;  // "and %d more"

// The record's sign data for the pad path: everything from the biometric part on.
std::vector<std::uint8_t> BiometricPart(const std::vector<std::uint8_t>& signData) {
  // An empty result stands for "no such part", which CheckContentSignature keeps as
  // noBiometricPart. The copy below relies on the reported offset and length lying within
  // signData.
  const std::optional<padlib::BiometricPart> part = padlib::FindBiometricPart(signData);
  if (!part) return {};
  const auto from = signData.begin() + static_cast<std::ptrdiff_t>(part->offset);
  return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(part->length));
}

// Gives -1 when the size cannot be read, without throwing; CheckContentSignature then makes no
// claim that the file is too short.
std::int64_t FileLength(const std::filesystem::path& document) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(document, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// What ends a list cut short: how many more it had.
std::string MoreUnnamed(std::size_t count) {
  // The text takes an int, so a larger count is held at INT32_MAX instead of wrapping to a
  // negative number.
  return FormatText(LoadString(kMoreUnnamed),
                    {static_cast<int>(std::min<std::size_t>(count, INT32_MAX))});
}

// The ways an object lets readers take it apart, as words.
std::string OdditiesText(std::uint32_t oddities) {
  // Each row pairs a flag with the string that names it. Several flags may be set, and their words
  // are joined in the order of the table; a flag without a row here would go unmentioned.
  static constexpr std::pair<std::uint32_t, std::uint32_t> kWords[] = {
      {kOddDuplicateKey, 2542},    {kOddNulInName, 2543},      {kOddStreamStart, 2544},
      {kOddStreamLength, 2545},    {kOddHeaderMismatch, 2546}, {kOddObjectStreamPlace, 2547},
      {kOddRaggedPredictor, 2548}, {kOddMalformed, 2660},
  };
  std::string words;
  for (const auto& [bit, text] : kWords) {
    if ((oddities & bit) == 0) continue;
    if (!words.empty()) words += ", ";
    words += LoadString(text);
  }
  return words;
}

std::string ChainAmbiguityText(const SigningUpdateChange& change) {
  // For a change of kind kAmbiguousChain the field from carries the enumerator, not a position.
  switch (static_cast<XrefAmbiguity::Kind>(change.from)) {
    case XrefAmbiguity::Kind::kEntryTwice:
      return FormatText(LoadString(2552), {change.object});
    case XrefAmbiguity::Kind::kTableAndStreamDiffer:
      return FormatText(LoadString(2553), {change.object});
    case XrefAmbiguity::Kind::kStartxrefComment:
      return LoadString(2554);
    case XrefAmbiguity::Kind::kStartxrefFar:
      return LoadString(2555);
    case XrefAmbiguity::Kind::kOddTrailer:
      return LoadString(2569);
    case XrefAmbiguity::Kind::kRebuilt:
      return LoadString(2571);
    case XrefAmbiguity::Kind::kPrevZero:
      return LoadString(2556);
    case XrefAmbiguity::Kind::kRaggedStream:
      return LoadString(2557);
  }
  // Reached only by a value that matches no enumerator. With no default label in the switch, a
  // compiler can still warn when an enumerator is added.
  return LoadString(2552);
}

// What a widget shows, as words.
std::string WidgetDrawingText(std::uint32_t drawing) {
  // Works like the table in OdditiesText; the bits arrive in the from field of a kWidgetDraws
  // change.
  static constexpr std::pair<std::uint32_t, std::uint32_t> kWords[] = {
      {kDrawsPaint, 2581},
      {kDrawsText, 2582},
      {kDrawsInvisibleText, 2583},
      {kDrawsXObject, 2584},
      {kDrawsInlineImage, 2585},
      {kDrawsUnknownOperator, 2586},
      {kDrawsUnclear, 2587},
      {kWidgetNoBBox, 2588},
      {kWidgetUndecodable, 2589},
      {kWidgetOptionalContent, 2640},
      {kWidgetCharacteristics, 2641},
      {kWidgetBorder, 2642},
      {kWidgetBuiltFromValue, 2643},
      {kWidgetActions, 2644},
      {kWidgetPrintOnly, 2645},
      {kWidgetScreenOnly, 2646},
      {kWidgetHiddenFlags, 2647},
      {kWidgetChosenValue, 2651},
      {kWidgetOtherValue, 2652},
      {kWidgetChainUnread, 2653},
  };
  std::string words;
  for (const auto& [bit, text] : kWords) {
    if ((drawing & bit) == 0) continue;
    if (!words.empty()) words += ", ";
    words += LoadString(text);
  }
  return words;
}

// Where the record's update departs from the signing software's shape, as a sentence.
std::string OffShapeText(const SigningUpdateChange& change) {
  using Departure = ShapeDeparture::Kind;
  // The key comes from the document, so it passes through ShownText before it enters a sentence.
  const std::string key = ShownText(change.what);
  switch (static_cast<Departure>(change.from)) {
    case Departure::kForeignObject:
      // One change can stand for several foreign objects. With times at 4 the text names this
      // object and receives 3, the number besides it.
      if (change.times > 1) {
        return FormatText(
            LoadString(2678),
            {change.object, Number(static_cast<std::int64_t>(change.times - 1)), key});
      }
      return FormatText(LoadString(2674), {change.object, key});
    case Departure::kUnknownKey:
      return FormatText(LoadString(2670), {change.object, key});
    case Departure::kMissingKey:
      return FormatText(LoadString(2671), {change.object, key});
    case Departure::kReference:
      // Here and for kOtherValue the key comes before the object number, the reverse of the cases
      // above; the order has to match the placeholders of the string.
      return FormatText(LoadString(2672), {key, change.object});
    case Departure::kOtherValue:
      return FormatText(LoadString(2673), {key, change.object});
    case Departure::kFieldNotWritten:
      return LoadString(2675);
    case Departure::kNoUpdate:
      return LoadString(2676);
    case Departure::kTrailerKey:
      return FormatText(LoadString(2677), {key});
  }
  return FormatText(LoadString(2674), {change.object, key});
}

std::string OtherReadingText(const SigningUpdateChange& change) {
  // An object number decides first. Without one, from picks between two fixed sentences, 1 giving
  // the first and any other value the second.
  if (change.object > 0) return FormatText(LoadString(2559), {change.object});
  return LoadString(change.from == 1 ? 2560 : 2561);
}

// Declared ahead because UpdateChangeText, which stands first, wraps it with the repeat count.
std::string OneChangeText(const SigningUpdateChange& change);

// One change the record's update made besides attaching its field, as a sentence, said once
// however many times it was found.
std::string UpdateChangeText(const SigningUpdateChange& change) {
  // Off-shape changes skip the count appended below, since OffShapeText works the number of
  // foreign objects into its own sentence.
  if (change.times <= 1 || change.kind == SigningUpdateChange::Kind::kOffShape) {
    return OneChangeText(change);
  }
  // This kind has a separate sentence for repeats, with the total as its last argument, in place
  // of the appended count.
  if (change.kind == SigningUpdateChange::Kind::kUnlistedInStream) {
    return FormatText(LoadString(2596),
                      {change.what, Number(change.from), Number(change.to), change.object,
                       Number(static_cast<std::int64_t>(change.times))});
  }
  // A change found 3 times reads as its ordinary sentence, a space, and the repeat text filled
  // with 3.
  return OneChangeText(change) + " " +
         FormatText(LoadString(2525), {Number(static_cast<std::int64_t>(change.times))});
}

std::string OneChangeText(const SigningUpdateChange& change) {
  using Kind = SigningUpdateChange::Kind;
  // The meaning of from and to depends on the kind: numbers to print for kUncoveredBytes, flag
  // bits for kAmbiguousObject and kWidgetDraws, an enumerator for kAmbiguousChain and kOffShape.
  // Whatever creates a change has to follow the same convention.
  switch (change.kind) {
    case Kind::kPageContent:
      return FormatText(LoadString(2501), {change.page});
    case Kind::kPageAdded:
      return LoadString(2502);
    case Kind::kPageChanged:
      // No keys named: the page was deleted.
      return FormatText(
          LoadString(2503),
          {change.page, change.what.empty() ? LoadString(2526) : ShownText(change.what)});
    case Kind::kPageTree:
      return LoadString(2504);
    case Kind::kAnnotationAdded:
      return FormatText(LoadString(2505), {change.page});
    case Kind::kAnnotationRemoved:
      return FormatText(LoadString(2506), {change.page});
    case Kind::kFieldChanged:
      return FormatText(LoadString(2507), {ShownText(change.what)});
    case Kind::kFieldAdded:
      return FormatText(LoadString(2508), {ShownText(change.what)});
    case Kind::kFieldRemoved:
      return FormatText(LoadString(2509), {ShownText(change.what)});
    case Kind::kCatalog:
      return FormatText(LoadString(2510), {ShownText(change.what)});
    case Kind::kForm:
      return FormatText(LoadString(2511), {ShownText(change.what)});
    case Kind::kCatalogReplaced:
      return LoadString(2512);
    case Kind::kDocumentInformation:
      return LoadString(2513);
    case Kind::kObjectChanged:
      return FormatText(LoadString(2514), {change.object});
    case Kind::kObjectAdded:
      return FormatText(LoadString(2515), {change.object});
    case Kind::kObjectDefinedLate:
      return FormatText(LoadString(2516), {change.object});
    case Kind::kObjectDeleted:
      return FormatText(LoadString(2517), {change.object});
    case Kind::kUncoveredBytes:
      return FormatText(LoadString(2518), {Number(change.from), Number(change.to)});
    case Kind::kOtherDocumentBefore:
      return FormatText(LoadString(2570), {Number(change.from), Number(change.to)});
    case Kind::kAmbiguousObject:
      // A to of 1 marks an object written before the update. Notes tests the same mark to list
      // such objects apart from the changes, so the two places must agree.
      return FormatText(LoadString(change.to == 1 ? 2661 : 2541),
                        {change.object, OdditiesText(static_cast<std::uint32_t>(change.from))});
    case Kind::kGenerationDiffers:
      return FormatText(LoadString(2549), {change.object});
    case Kind::kContainerUsed:
      return FormatText(LoadString(2550), {change.object});
    case Kind::kAmbiguousChain:
      return FormatText(LoadString(2551), {ChainAmbiguityText(change)});
    case Kind::kOtherReading:
      return FormatText(LoadString(2558), {change.page, OtherReadingText(change)});
    case Kind::kPageCountDiffers:
      return FormatText(LoadString(2562), {change.page});
    case Kind::kPageDrawn:
      return FormatText(LoadString(2563), {change.page});
    case Kind::kInkRemoved:
      return FormatText(LoadString(2564), {change.page});
    case Kind::kValueOverSignedPage:
      return FormatText(LoadString(2650), {change.page, change.what});
    case Kind::kWidgetDraws:
      return FormatText(
          LoadString(2580),
          {change.page, change.what, WidgetDrawingText(static_cast<std::uint32_t>(change.from))});
    case Kind::kPagePrinted:
      return FormatText(LoadString(2630), {change.page});
    case Kind::kPrintInkRemoved:
      return FormatText(LoadString(2631), {change.page});
    case Kind::kObjectZeroInUse:
      return LoadString(2590);
    case Kind::kUnlistedObject:
      return FormatText(LoadString(2591), {Number(change.from), Number(change.to), change.what});
    case Kind::kMisplacedEntry:
      return FormatText(LoadString(2592), {change.object, Number(change.from)});
    case Kind::kUnexplainedBytes:
      return FormatText(LoadString(2593), {Number(change.from), Number(change.to)});
    case Kind::kOverlappingObjects:
      return FormatText(LoadString(2594), {Number(change.from), Number(change.to), change.object});
    case Kind::kUnlistedInStream:
      return FormatText(LoadString(2595),
                        {change.what, Number(change.from), Number(change.to), change.object});
    case Kind::kOffShape:
      return OffShapeText(change);
  }
  // A kind that matches no case is still reported, as a changed object, rather than dropped.
  return FormatText(LoadString(2514), {change.object});
}

std::string DisagreementsText(const ContentSigningPlace& place) {
  using Kind = PdfRevisionReader::Disagreement::Kind;
  std::string where;
  for (const PdfRevisionReader::Disagreement& d : place.disagreements) {
    if (!where.empty()) where += "; ";
    switch (d.kind) {
      case Kind::kUnmarked:
        where += FormatText(LoadString(kUnmarkedRevision), {d.revision});
        break;
      case Kind::kOutOfOrder:
        where += FormatText(LoadString(kRevisionOutOfOrder), {d.revision});
        break;
      case Kind::kStrayMarker:
        where += FormatText(LoadString(kStrayMarker),
                            {d.revision, Number(static_cast<std::int64_t>(d.position))});
        break;
    }
  }
  // The count goes inside the list, before the list is put into its sentence, so it reads as the
  // end of the enumeration.
  if (place.disagreementsUnnamed > 0) where += " " + MoreUnnamed(place.disagreementsUnnamed);
  return FormatText(LoadString(kMarkersDisagree), {where});
}

}  // namespace

// Only the exact upper-case spelling selects SHA-512; an empty or different name gives SHA-256.
std::uint32_t ContentSigningAlgorithm(std::u16string_view name) {
  return name == u"SHA512" ? CALG_SHA_512 : CALG_SHA_256;
}

// Fills record for the helpers, hashes the biometric part and the image, tests the pad's signature
// against both, and in Standard mode also computes the document checksum. The verdict comes last
// because it draws on all of these and on the place. The helpers communicate through record, so
// the order of the calls matters.
ContentSigningFindings CheckContentSignature(const ContentSignature& cs,
                                             const std::filesystem::path& document,
                                             const ContentSigningPlace& place,
                                             SignatureFieldInfo& record) {
  ContentSigningFindings found;
  SetLastError(0);
  // The checksum survives a reset of the record; an earlier field's must not stand here.
  record.checksum.clear();
  record.securityMode = UpperAscii(cs.hashType);
  record.hash1Algorithm = cs.docAlgorithm;
  record.hashAlgorithm = cs.hashAlgo;
  record.rsaScheme = cs.rsaScheme;
  // Starts as a failure, so that a status left unset cannot pass for S_OK. As it is not
  // E_INVALIDARG either, Notes would word it as a signature that does not match.
  record.hash2Status = static_cast<HRESULT>(0xC000000Du);
  record.SetSignerCertificate(cs.signingCert);

  // Version 10 has no biometric part to look for: hash2 stays empty, and its absence is not held
  // against the record in the verdict.
  if (cs.sdVersion != 10) {
    const std::vector<std::uint8_t> part = BiometricPart(cs.signData);
    found.noBiometricPart = part.empty();
    if (!part.empty()) {
      CreateHashFromBuffer(record, part, ContentSigningAlgorithm(cs.bioAlgorithm), found.hash2);
    }
  }
  found.noImage = cs.imageDataStream.empty();
  std::int32_t width = 0, height = 0;
  // The size itself is not used; asking for it shows whether the bytes can be read as a bitmap at
  // all. An empty image is reported as missing, not as unshowable.
  found.imageNotShowable = !found.noImage && !BitmapSize(cs.imageDataStream, width, height);
  found.status = CreateHashFromBuffer(record, cs.imageDataStream,
                                      ContentSigningAlgorithm(cs.docAlgorithm), found.hash1);
  // Has to come before the signature test: hashing an empty buffer can yield a digest, and the
  // signature would then be compared with the digest of no image.
  if (found.noImage) found.hash1.clear();
  VerifyPadSignature(record, cs.rsaSignature, found.hash1, found.hash2);
  // Reads what VerifyPadSignature left in record, so it cannot move above that call. The sizes
  // tell it which of the two hashes were there to be covered.
  found.covers = PadSignatureCovers(record, found.hash1.size(), found.hash2.size());
  // What the pad signed is compared, never assumed: the security view shows this digest.
  record.hash1Computed.clear();

  found.standardMode = cs.mode == u"Standard";
  if (found.standardMode) {
    // Zero is also what a missing element gives. Ruling out values below 1 here is what makes the
    // conversion to an unsigned length further down keep its value.
    if (cs.contentLength <= 0) {
      found.noDocumentLength = true;
      found.status = E_FAIL;
    } else {
      record.contentLength = static_cast<std::uint32_t>(cs.contentLength);
      // Replaces the status of the image hash, so in Standard mode found.status speaks of the
      // checksum. 64 and 32 are the digest sizes in bytes of SHA-512 and SHA-256.
      found.status = CreateHashFromPDFFile(record, document, cs.hashAlgo == u"SHA512" ? 64 : 32);
      if (SUCCEEDED(found.status))
        found.status = HexToBase64(record.hash1Computed, record.checksum);
      // Covers both steps, the hashing and the conversion. HexToBase64 refuses empty text, so a
      // hash that left no digits counts as failed as well.
      found.checksumFailed = FAILED(found.status);
      // The outcome is kept in found.checksumFailed, so an error code left on the thread by the
      // hashing is dropped here.
      SetLastError(0);
    }
  }

  // What follows the record comes from where it was written, never from the RevisionLength it
  // names: that value is not signed.
  found.place = place;
  // Copied out because JudgeContentSigningFields resets and reuses record for the next field,
  // while the findings are read again when the texts are made.
  found.checksum = record.checksum;
  found.hash2Status = record.hash2Status;
  found.padCertificate = record.padCertificateCheck;
  found.padCertificateProblem = record.padCertificateProblem;
  found.fileLength = FileLength(document);
  // Needs a named length and a readable file size. A record that names 9500 bytes in a file of
  // 9000 is one whose document has been cut.
  found.fileShorter =
      cs.revisionLength > 0 && found.fileLength >= 0 && found.fileLength < cs.revisionLength;

  // Nothing vouches for a record whose update could not be read whole: it may have changed
  // anything.
  const bool holds = found.covers.hash1 && !found.noImage && !found.imageNotShowable &&
                     (cs.sdVersion == 10 || !found.noBiometricPart) &&
                     !(found.standardMode && (found.noDocumentLength || found.checksumFailed)) &&
                     !found.fileShorter && place.located() && place.updateChecked;
  // For the checksum, holds asks only that it could be computed; no comparison takes place, and
  // Notes shows the value. A record that holds is then graded by its surroundings: with
  // following() at 300 it is changed after signing, and only with nothing following, no update
  // changes and no disagreements is it valid.
  if (!holds) {
    found.verdict = ContentSigningVerdict::kInvalid;
  } else if (place.following() > 0 || !place.updateChanges.empty() ||
             !place.disagreements.empty()) {
    found.verdict = ContentSigningVerdict::kChangedAfterSigning;
  } else {
    found.verdict = ContentSigningVerdict::kValid;
  }
  return found;
}

std::u16string GroupedChecksum(std::u16string checksum) {
  // Sets off six groups of six characters. Each position counts the spaces already inserted, so
  // they must go in rising order: 13 is 12 characters and one space. The last, 41, falls at
  // character 36, which the length test guarantees. The 44 characters of a SHA-256 value end in a
  // group of eight.
  if (checksum.size() > 40) {
    for (std::size_t at : {6, 13, 20, 27, 34, 41}) checksum.insert(at, 1, u' ');
  }
  return checksum;
}

namespace {

std::string StandingWord(ContentSigningStanding standing) {
  switch (standing) {
    case ContentSigningStanding::kValid:
      return LoadString(kStandingValid);
    case ContentSigningStanding::kChangedAfterSigning:
      return LoadString(kStandingChanged);
    case ContentSigningStanding::kUnreadable:
      return LoadString(kStandingUnreadable);
    case ContentSigningStanding::kNoSignData:
      return LoadString(kStandingNoSignData);
    case ContentSigningStanding::kInvalid:
      // Leaves the switch for the return below, so that an unknown standing is also worded as
      // invalid.
      break;
  }
  return LoadString(kStandingInvalid);
}

// Whether `field` was added after revision `revision`, or its record written after it.
bool LaterThan(const ContentSigningFieldRecord& field, int revision) {
  // The later of the two revisions counts: a field added in revision 3 whose record was written in
  // revision 5 is later than revision 4. A field without data is left out altogether.
  return field.hasData && std::max(field.added, field.place.revision) > revision;
}

ContentSigningStanding StandingOf(ContentSigningVerdict verdict) {
  switch (verdict) {
    case ContentSigningVerdict::kValid:
      return ContentSigningStanding::kValid;
    case ContentSigningVerdict::kChangedAfterSigning:
      return ContentSigningStanding::kChangedAfterSigning;
    case ContentSigningVerdict::kInvalid:
      // An unexpected verdict takes the same way out and is judged invalid, never valid.
      break;
  }
  return ContentSigningStanding::kInvalid;
}

// The lines of the verdict text after its heading.
std::vector<std::string> Notes(const ContentSignature& cs, const ContentSigningFindings& found) {
  // The lines are gathered in two blocks, first the checksum and what the signature covers, then
  // what changed. The second is moved to the front near the end, so the order of the code is not
  // the order of the text.
  std::vector<std::string> lines;
  auto line = [&](const std::string& more) { lines.push_back(more); };

  if (found.standardMode && !found.checksum.empty()) {
    line(FormatText(LoadString(kChecksumLabel), {Utf16ToUtf8(ShownText(cs.hashAlgo))}));
    line(Utf16ToUtf8(GroupedChecksum(found.checksum)));
    line(FormatText(LoadString(kOnlyByChecksum), {Number(cs.contentLength)}));
  } else if (found.standardMode) {
    line(found.noDocumentLength
             ? LoadString(kNoDocumentLength)
             : FormatText(LoadString(kChecksumFailed), {Number(cs.contentLength)}));
  } else {
    line("");  // the notes stand apart from the heading
    line(LoadString(kNotCompared));
  }

  // What the pad's signature vouches for, or why it vouches for nothing.
  if (found.noImage) line(LoadString(kNoImage));
  if (found.imageNotShowable) line(LoadString(kImageNotShowable));
  if (cs.sdVersion != 10 && found.noBiometricPart) line(LoadString(kNoBiometricPart));
  // Despite its name this status speaks for the whole signature test: under S_OK, covers tells
  // which of the two hashes matched. E_INVALIDARG is worded as a missing signature.
  if (found.hash2Status == S_OK) {
    // An image that cannot be shown is said above; what the signature covers would name it.
    if (found.imageNotShowable) {
    } else if (found.covers.hash1 && found.covers.hash2) {
      line(LoadString(kCoversBoth));
    } else if (found.covers.hash1) {
      line(LoadString(kCoversImageOnly));
    } else {
      line(LoadString(kCoversBiometricOnly));
    }
  } else if (found.hash2Status == E_INVALIDARG) {
    line(LoadString(kNoSignature));
  } else if (!found.noImage) {
    // Left unsaid when there is no image: hash1 was cleared for that case, and the missing image
    // has its own line already.
    line(LoadString(kSignatureDoesNotMatch));
  }

  // Where the record was written, what its update changed besides the field, and what was
  // added after it.
  const std::size_t changesFrom = lines.size();
  const ContentSigningPlace& place = found.place;
  if (found.verdict == ContentSigningVerdict::kChangedAfterSigning) {
    line(LoadString(kValidForWhatItCovers));
  }
  // The pages that could not be drawn are the more exact reason, so the general line about an
  // unreadable update appears only when none are named.
  if (place.located() && !place.notDrawn.empty()) {
    line(FormatText(LoadString(kPagesNotDrawn), {place.notDrawn}));
  } else if (place.located() && !place.updateChecked) {
    line(LoadString(kUpdateUnreadable));
  }
  // An object written before the update is no change of it: it is named after what the update
  // changed, each in a sentence of its own.
  const auto writtenBefore = [](const SigningUpdateChange& change) {
    return change.kind == SigningUpdateChange::Kind::kAmbiguousObject && change.to == 1;
  };
  const bool changedMore =
      std::any_of(place.updateChanges.begin(), place.updateChanges.end(),
                  [&](const SigningUpdateChange& change) { return !writtenBefore(change); });
  // The unnamed count alone is enough for the heading. Otherwise a list cut short, whose named
  // entries were all written before the update, would hide that there were more.
  if (changedMore || place.updateChangesUnnamed > 0) {
    line(LoadString(kUpdateChangedMore));
    for (const SigningUpdateChange& change : place.updateChanges) {
      if (!writtenBefore(change)) line(UpdateChangeText(change));
    }
    if (place.updateChangesUnnamed > 0) line(MoreUnnamed(place.updateChangesUnnamed));
  }
  for (const SigningUpdateChange& change : place.updateChanges) {
    if (writtenBefore(change)) line(UpdateChangeText(change));
  }
  if (!place.disagreements.empty()) line(DisagreementsText(place));
  if (!place.located()) {
    line(LoadString(kNotLocated));
  } else if (place.following() > 0) {
    line(FormatText(LoadString(kChangedAfter),
                    {place.revision, place.revisions, Number(place.end), Number(place.fileLength),
                     Number(place.following())}));
    // The list and laterUnnamed are filled by JudgeContentSigningFields, not by the check itself.
    // Findings that come straight from CheckContentSignature would read here as having no later
    // field.
    if (found.later.empty()) {
      line(LoadString(kNoLaterField));
    } else {
      // A long list is cut short: the count of the rest says how long it was.
      std::string names;
      for (const LaterContentSigning& later : found.later) {
        if (!names.empty()) names += ", ";
        names += Utf16ToUtf8(ShownText(later.title)) + " (" + StandingWord(later.standing) + ")";
      }
      if (found.laterUnnamed > 0) names += " " + MoreUnnamed(found.laterUnnamed);
      line(FormatText(LoadString(kLaterFields), {names}));
    }
  }
  if (found.fileShorter) {
    line(FormatText(LoadString(kFileShorter),
                    {Number(found.fileLength), Number(cs.revisionLength)}));
  } else if (cs.revisionLength > 0 && place.located() && cs.revisionLength != place.end) {
    // Only a remark: the length named by the record is not signed, so a difference from the real
    // end of the revision has no part in the verdict.
    line(FormatText(LoadString(kRevisionLengthDiffers),
                    {Number(cs.revisionLength), Number(place.end)}));
  }
  // What changed stands right after the heading (and the blank line that sets the notes apart),
  // where it is read without scrolling; the checksum and what the signature covers follow it.
  const std::size_t first = found.standardMode ? 0 : 1;
  // With lines "", N, C, X, Y and changesFrom at 3, the result outside Standard mode is "", X, Y,
  // N, C. Standard mode has no blank line, so the block goes to the very front. Without lines
  // about changes the range to move is empty and nothing shifts. The certificate lines are added
  // afterwards and so stay last.
  std::rotate(lines.begin() + static_cast<std::ptrdiff_t>(first),
              lines.begin() + static_cast<std::ptrdiff_t>(changesFrom), lines.end());

  // Whether the pad's certificate comes from a trusted pad maker.
  if (found.padCertificate == PadCertificateCheck::kUntrusted) {
    line(FormatText(LoadString(kPadNotTrusted),
                    {Utf16ToUtf8(ShownText(found.padCertificateProblem))}));
  } else if (found.padCertificate == PadCertificateCheck::kNotVerified) {
    line(LoadString(kPadNotChecked));
  }
  return lines;
}

}  // namespace

std::string ContentSigningResultText(const ContentSignature& cs,
                                     const ContentSigningFindings& found) {
  // Begins with the invalid heading, so a verdict that matches neither test below keeps it.
  std::uint32_t heading = kInvalidHeading;
  if (found.verdict == ContentSigningVerdict::kValid) heading = kValidHeading;
  if (found.verdict == ContentSigningVerdict::kChangedAfterSigning) heading = kChangedHeading;
  std::string text = FormatText(LoadString(heading),
                                {Utf16ToUtf8(ShownText(cs.name)), Utf16ToUtf8(ShownText(cs.userId)),
                                 LoadString(kNotApplicable), Utf16ToUtf8(ShownText(cs.signTime))});
  for (const std::string& line : Notes(cs, found)) text += "\n" + line;
  return text;
}

std::vector<ContentSigningJudgement> JudgeContentSigningFields(
    const std::vector<ContentSigningFieldRecord>& fields, const std::filesystem::path& document,
    SignatureFieldInfo& record) {
  // Runs parallel to fields: index i means the same field in both, and the vector keeps its size,
  // so references and stored indices into it stay good.
  std::vector<ContentSigningJudgement> judged(fields.size());
  // Fields that hold the same record in the same place come to the same findings: the record is
  // checked once (its image may be large, and a document may name one record many times).
  std::map<std::pair<const std::u16string*, int>, std::size_t> checked;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ContentSigningFieldRecord& field = fields[i];
    ContentSigningJudgement& j = judged[i];
    if (!field.readable()) {
      j.standing = ContentSigningStanding::kUnreadable;
    } else if (field.cs().signData.empty()) {
      j.standing = ContentSigningStanding::kNoSignData;
    } else if (const auto same = checked.find({field.data.get(), field.place.revision});
               field.data && same != checked.end()) {
      // The key is the address of the shared data, not its content, so equal records held
      // separately are each checked. The revision belongs to it because the findings depend on the
      // place. The copy is made before the second pass fills in later fields, so it brings along
      // no list made for another field.
      j.found = judged[same->second].found;
      j.standing = judged[same->second].standing;
    } else {
      // Needed since one record serves all fields. The reset leaves the checksum standing, which
      // CheckContentSignature clears itself.
      record.Reset();
      j.found = CheckContentSignature(field.cs(), document, field.place, record);
      j.standing = StandingOf(j.found.verdict);
      if (field.data) checked.emplace(std::make_pair(field.data.get(), field.place.revision), i);
    }
  }
  // The texts name the fields after each one, so they are made once every field is judged.
  // The fields after a record depend on its revision alone; each list is made once.
  std::map<int, std::vector<std::size_t>> laterAt;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ContentSigningJudgement& j = judged[i];
    // These fields have no findings to word; ContentSigningFieldLine gives them a fixed note
    // instead.
    if (!fields[i].readable() || fields[i].cs().signData.empty()) continue;
    const ContentSigningPlace& place = fields[i].place;
    // Fields whose record was not located share the key -1 and its empty list. The flag fresh is
    // true only for the first field of a revision, so three records in revision 4 cause one scan
    // of the fields, not three.
    auto [later, fresh] = laterAt.try_emplace(place.located() ? place.revision : -1);
    if (fresh && place.located()) {
      for (std::size_t k = 0; k < fields.size(); ++k) {
        // Indices are added in rising order, which the binary search below depends on.
        if (LaterThan(fields[k], place.revision)) later->second.push_back(k);
      }
    }
    // Each field names the first of the list and counts the rest, so that thousands of fields
    // after thousands of records cost no more than the list itself.
    const std::vector<std::size_t>& after = later->second;
    for (std::size_t k : after) {
      if (j.found.later.size() == kMostLaterFieldsNamed) break;
      if (k != i) j.found.later.push_back({fields[k].title, judged[k].standing});
    }
    // A field can be in its own list, when it was added after the revision in which its record
    // stands. It must not be counted as later than itself: with 12 entries including this one and
    // 5 named, 12 - 1 - 5 leaves 6 unnamed.
    const bool listsItself = std::binary_search(after.begin(), after.end(), i);
    j.found.laterUnnamed = after.size() - (listsItself ? 1 : 0) - j.found.later.size();
    // Comes last because the text names the later fields and their count, which have just been
    // filled in.
    j.text = ContentSigningResultText(fields[i].cs(), j.found);
  }
  return judged;
}

ContentSigningLine ContentSigningFieldLine(const ContentSigningFieldRecord& field,
                                           const ContentSigningJudgement& judged) {
  ContentSigningLine out;
  const std::string title = Utf16ToUtf8(ShownText(field.title));
  switch (judged.standing) {
    case ContentSigningStanding::kUnreadable:
      // Returns before field.cs() is asked for, since an unreadable field has no record to take
      // notes from.
      out.note = FormatText(LoadString(kRecordUnreadable), {title});
      return out;
    case ContentSigningStanding::kNoSignData:
      out.note = FormatText(LoadString(kNoSignData), {title});
      return out;
    case ContentSigningStanding::kValid:
      out.status = 0;
      break;
    case ContentSigningStanding::kChangedAfterSigning:
      out.status = 1;
      break;
    case ContentSigningStanding::kInvalid:
      out.status = 2;
      break;
  }
  // Status 1, changed after signing, still counts as valid, because the signature holds for what
  // it covers. A caller that must tell the two apart has to look at status.
  out.valid = out.status < 2;
  // Trust needs a certificate that was checked and accepted; one that could not be verified leaves
  // this false without making the signature invalid.
  out.trusted = out.valid && judged.found.padCertificate == PadCertificateCheck::kTrusted;
  // The verdict text after its heading, on one line.
  for (const std::string& line : Notes(field.cs(), judged.found)) {
    // Runs of spaces and line feeds become one space, and none is kept at either end: "ab\r\n  cd
    // " turns into "ab cd". Checksum lines need this, as HexToBase64 puts a line break after every
    // 64 characters and at the end.
    std::string flat;
    for (char c : line) {
      if (c == '\r') continue;
      if (c == '\n' || c == ' ') {
        if (!flat.empty() && flat.back() != ' ') flat += ' ';
      } else {
        flat += c;
      }
    }
    while (!flat.empty() && flat.back() == ' ') flat.pop_back();
    // Drops the blank line that Notes puts in to set the notes apart, which would otherwise leave
    // a double space.
    if (flat.empty()) continue;
    if (!out.note.empty()) out.note += ' ';
    out.note += flat;
  }
  return out;
}
