// fieldcheck FILE.pdf: the integrity verdict of each signed signature field of a PDF, one line
// per field:  title TAB ByteRangeStatus TAB verdict TAB trusted|untrusted TAB note
// where the verdict is VALID or INVALID for a signature, SEALED or SEAL-BROKEN for the maker's
// seal (which is no signature), and the note says, in English, what a changed document's
// signature covers ("The document was changed after this signature. ... revision 1 of 2 (bytes
// 0 to 16,288 of 18,809). ..."), why ranges of a wrong shape were refused, why any other
// invalid signature does not hold ("The digest of the signed bytes does not match the signed
// attributes (messageDigest): ..."), a seal's verdict and what a seal shows, why a signer is not
// trusted and at which time its certificate was judged when a time stamp gave that time, and
// that a signature whose field is on no page (or covers no area of its page) has no place on a
// page; it is empty when there is nothing to add.
//
// A content-signing field (a text field or check box whose title starts with "ondrevik_CS_" and
// that holds a record) gets a line of the same five columns, in its place among the fields: 0
// VALID when the pad's signature holds over the image and nothing was added after the record; 1
// VALID for what it covers when later revisions follow the record (the note says how many bytes
// and which content-signing fields were added after it, each with its verdict); 2 INVALID; 4
// INVALID when the record cannot be read or holds no sign data, so the field was not checked.
// Its trust column says whether a trusted pad maker certified the pad.
//
// A document that carries the maker's whole-file seal gets one more line for it, after the
// fields:  (file seal) TAB 0|2 TAB SEALED|SEAL-BROKEN TAB untrusted TAB its verdict.
//
// A signature field whose value the document lost (a file cut short inside the signature
// dictionary, say) is damaged, not unsigned:  title TAB 4 TAB DAMAGED TAB untrusted TAB why; so
// is a content-signing field whose value the library will not give.
//
// After the fields, what the fields shown now do not tell: a signature an earlier revision held
// that a later update removed or hid (title TAB 4 TAB REMOVED TAB untrusted TAB in which
// revision it was signed and how it was hidden); more form fields than the library reads
// ("(all form fields)" TAB 4 TAB DAMAGED ...); earlier revisions that cannot be read
// ("(earlier revisions)" TAB 4 TAB DAMAGED ...).
//
// Fields are enumerated through the PDF library as the verifier does it (type 6, on a page or
// in the form alone, with a signature dictionary as value; signature widgets on a page that
// the form does not list count as fields too) and judged by the verifier's own field check, so
// the status printed is the one the verifier computes.
// Options: --trust DIR adds the certificates in DIR to the trusted roots; --pad-makers DIR names
// the folder of the trusted pad makers' certificates (without it no pad is trusted).
// Exit status: 0 after the fields were listed, 2 for bad arguments, 3 when the PDF library
// cannot be loaded, 4 when the document cannot be opened, 5 after the fields were listed when
// one of them is damaged, a signature was removed, fields were left unread or earlier revisions
// cannot be read.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/string_table.h"
#include "verifier/integrity/field_verification.h"
#include "verifier/integrity/seal_texts.h"
#include "verifier/integrity/signature_history.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/content_signing/content_signing_fields.h"
#include "verify/dokmora_strings.h"
#include "verify/drawing/drawn_page_comparison.h"
#include "verify/text_convert.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: fieldcheck [--trust DIR] [--pad-makers DIR] FILE.pdf\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The content-signing check compares a document's pages as drawn, one after another.
  KeepPageImagesInTheHeap();
  std::filesystem::path trustFolder;
  std::filesystem::path padMakerFolder;
  std::filesystem::path document;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--trust" && i + 1 < argc) {
      trustFolder = argv[++i];
    } else if (argument == "--pad-makers" && i + 1 < argc) {
      padMakerFolder = argv[++i];
    } else if (!argument.empty() && argument[0] == '-') {
      return Usage();
    } else if (document.empty()) {
      document = argument;
    } else {
      return Usage();
    }
  }
  if (document.empty()) return Usage();

  // Diagnostics that libraries write to std::cout must not mix with the result lines, which
  // go to stdout through stdio alone.
  std::cout.rdbuf(std::cerr.rdbuf());

  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  SetLanguage(Language::English);
  pdflib::PdfLibraryBinding library;
  if (!library.usable()) {
    std::fprintf(stderr, "fieldcheck: the PDF library %s cannot be loaded\n",
                 pdflib::kLibraryFileName);
    return 3;
  }
  if (library.LoadFromFile(document) != 1) {
    std::fprintf(stderr, "fieldcheck: %s cannot be opened\n", document.c_str());
    return 4;
  }
  const int selected = library.SelectedDocument();
  library.SetOrigin(1);
  const int count = library.FormFieldCount();
  // The content-signing fields are judged together: each verdict names the fields after it.
  std::vector<ContentSigningFieldRecord> contentFields = ReadContentSigningFields(library);
  // The file is read for its revisions once, for the content signatures and for what earlier
  // revisions held.
  DocumentRevisions revisions = DocumentRevisions::Read(document);
  LocateContentSigningRevisions(revisions, contentFields, library);
  SignatureFieldInfo contentRecord;
  contentRecord.trustStoreFolder = trustFolder;
  contentRecord.padMakerCertificateFolder = padMakerFolder;
  const std::vector<ContentSigningJudgement> contentVerdicts =
      JudgeContentSigningFields(contentFields, document, contentRecord);
  std::size_t nextContent = 0;

  dokmora::SignatureFieldCheck check(library, document, trustFolder);
  check.UseRevisions(revisions.file.get());
  bool damaged = false;
  for (int index = 1; index <= count; ++index) {
    if (nextContent < contentFields.size() && contentFields[nextContent].index == index) {
      const ContentSigningFieldRecord& field = contentFields[nextContent];
      const ContentSigningJudgement& judged = contentVerdicts[nextContent++];
      if (!field.hasData && field.damaged) {
        damaged = true;
        std::printf("%s\t%d\t%s\tuntrusted\t%s\n", Utf16ToUtf8(field.title).c_str(),
                    kByteRangeNotChecked, dokmora::kDamagedWord,
                    dokmora::DamagedFieldNote().c_str());
        continue;
      }
      if (!field.hasData) continue;  // no record: no signature
      const ContentSigningLine line = ContentSigningFieldLine(field, judged);
      std::printf("%s\t%d\t%s\t%s\t%s\n", Utf16ToUtf8(field.title).c_str(), line.status,
                  line.valid ? "VALID" : "INVALID", line.trusted ? "trusted" : "untrusted",
                  line.note.c_str());
      continue;
    }
    // A signature field is judged wherever its widget is: an invisible signature's is on no
    // page, and it is a signature all the same.
    if (library.FormFieldType(index) != dokmora::kSignatureFieldType) continue;
    const dokmora::SignatureFieldValue value = dokmora::ReadSignatureFieldValue(library, index);
    if (value.damaged) {
      damaged = true;
      std::printf("%s\t%d\t%s\tuntrusted\t%s\n", Utf16ToUtf8(library.FormFieldTitle(index)).c_str(),
                  kByteRangeNotChecked, dokmora::kDamagedWord, dokmora::DamagedFieldNote().c_str());
      continue;
    }
    if (!value.hasSignature()) continue;  // an unsigned field
    dokmora::FieldVerdict verdict = check.Verify(value.text);
    verdict.noPlaceOnPage = dokmora::HasNoPlaceOnPage(library, index);
    std::printf("%s\t%d\t%s\t%s\t%s\n", Utf16ToUtf8(library.FormFieldTitle(index)).c_str(),
                verdict.status, dokmora::FieldVerdictWord(verdict),
                verdict.trusted ? "trusted" : "untrusted",
                dokmora::FieldVerdictNote(verdict).c_str());
  }
  // What the fields shown now do not tell: signatures that later updates removed or hid, fields
  // past the library's bound, earlier revisions that cannot be read.
  const dokmora::SignatureHistoryFindings history =
      dokmora::CheckSignatureHistory(library, revisions);
  for (const dokmora::RemovedSignature& removed : history.removed) {
    damaged = true;
    std::printf("%s\t%d\t%s\tuntrusted\t%s\n", dokmora::RemovedSignatureTitle(removed).c_str(),
                kByteRangeNotChecked, dokmora::kRemovedWord,
                dokmora::RemovedSignatureNote(removed).c_str());
  }
  if (history.fieldsIncomplete) {
    damaged = true;
    std::printf("%s\t%d\t%s\tuntrusted\t%s\n", dokmora::UnreadFieldsTitle().c_str(),
                kByteRangeNotChecked, dokmora::kDamagedWord,
                dokmora::UnreadFieldsNote(history.fieldsRead).c_str());
  }
  if (history.historyUnreadable()) {
    damaged = true;
    std::printf("%s\t%d\t%s\tuntrusted\t%s\n", dokmora::UnreadHistoryTitle().c_str(),
                kByteRangeNotChecked, dokmora::kDamagedWord,
                dokmora::UnreadHistoryNote(history).c_str());
  }
  if (const RawFileSealCheck& seal = check.FileSeal(); seal.result != kSealNoMarker) {
    const bool intact = seal.result >= 0;
    std::printf("(file seal)\t%d\t%s\tuntrusted\t%s %s\n", intact ? 0 : 2,
                dokmora::SealWord(intact), dokmora::FileSealVerdictText(seal).c_str(),
                dokmora::SealMeaningText().c_str());
  }
  if (library.SelectedDocument() == selected) library.RemoveDocument(selected);
  std::fflush(stdout);
  return damaged ? 5 : 0;
}
