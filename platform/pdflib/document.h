#pragma once
// One document held by a library instance: the qpdf document, a second view of its bytes for
// reading objects as written, its form fields, its pages and the page that the last field
// call selected, and the images added to it.
//
// qpdf keeps what it has read of every field dictionary, four kilobytes each in a large form:
// the walk over the form keeps a record of each field (field_record.h), and when it is done, a
// large form is read again without them. The document's reading then holds the pages and the
// few objects asked for by number.
//
// Every method may throw (qpdf reports damaged input by exceptions); the C entry points catch
// them all.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/Buffer.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "platform/pdflib/field_record.h"
#include "platform/pdflib/field_values.h"
#include "platform/pdflib/form_fields.h"
#include "platform/pdflib/page_geometry.h"
#include "platform/pdflib/raw_object_reader.h"

namespace pdflib {

// A walk over the form fields that has read this far, and is not done, holds a large reading.
inline constexpr std::size_t kLargeReadingNodes = 20'000;

class Document {
 public:
  // Opens a PDF file (or accepts a TIFF file as a document without pages or fields). Null
  // when the file cannot be read or parsed. Only with `identify` is the file's identity taken
  // (reading all of it for the hash), for a document that may be kept aside and handed out
  // again; without it the document has no unchangedFile().
  enum class Identify { kNo, kYes };
  static std::unique_ptr<Document> OpenFile(const std::string& path, const std::string& password,
                                            Identify identify = Identify::kNo);
  static std::unique_ptr<Document> OpenBytes(std::string bytes, const std::string& password);
  // A new document of one blank US Letter page.
  static std::unique_ptr<Document> Blank();

  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // What identifies the file a document was opened from: its device, inode, size, modification
  // time and the SHA-256 of its bytes. A file that still has all of them holds the same bytes.
  struct FileIdentity {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::string sha256;
    // Everything but the hash, which is known only after reading the whole file.
    bool sameState(const FileIdentity& other) const {
      return device == other.device && inode == other.inode && size == other.size &&
             modifiedSeconds == other.modifiedSeconds &&
             modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator==(const FileIdentity& other) const {
      return sameState(other) && sha256 == other.sha256;
    }
  };
  // Whether the file at `path` has `identity`. Its bytes are hashed only when its device,
  // inode, size and modification time already match.
  static bool HasIdentity(const std::string& path, const FileIdentity& identity);
  // The identity of the file this document was read from, unless it was loaded from memory or
  // changed in memory since (a new page size, an image): such a document is not the file.
  std::optional<FileIdentity> unchangedFile() const;
  // Back to the state right after opening: the first page selected, no images added.
  void Rewind();

  int FieldCount();
  // Whether the document has field `index` (from 1): the walk over the form goes only as far as
  // that field, where FieldCount() walks all of it.
  bool HasField(int index);
  // Whether the walk over the form fields stopped at one of its limits, so that the document
  // holds fields that FieldCount() does not count.
  bool FieldsIncomplete();
  // The accessors below take 1-based indices; an index out of range gives the failure value.
  // Each selects the page the field is placed on.
  int FieldType(int index);
  int FieldPage(int index);
  std::u16string FieldTitle(int index);
  std::u16string FieldValue(int index);
  std::u16string FieldCSData(int index);
  // Whether the field names a value that cannot be had (see DPLFormFieldValueDamaged).
  bool FieldValueDamaged(int index);
  // The object number of the field's own dictionary (level 0) or of its ancestor `level`
  // steps up the walk; 0 for a direct dictionary and a level outside the lineage.
  int FieldObject(int index, int level);
  // The bytes decoded so far for field values held in streams (see StreamFieldValues).
  std::size_t DecodedValueBytes() const { return streamValues_.decodedBytes(); }
  double FieldBound(int index, int origin, int edge);

  // The selected page (1-based), 0 when the document has no pages.
  int selectedPage() const { return selectedPage_; }
  int PageRotation();
  double PageWidth();
  double PageHeight();

  // qpdf's cross-reference table as the text of DPLGetObjectTable (see object_table.h), read
  // after the pages and the form fields, so that a table qpdf rebuilt meanwhile is the one
  // given. nullopt for a document not read from PDF bytes (a TIFF file, a new blank document),
  // a table too large, and a header qpdf placed elsewhere than the library finds it.
  std::optional<std::string> ObjectTable();

  bool SetPageDimensions(double width, double height);
  int AddImage(const std::string& bytes);
  bool DrawImage(int origin, double left, double top, double width, double height);
  std::optional<std::string> Save();

  // The qpdf document (null for a TIFF file held as a document) and its pages, for the readers
  // of content other than form fields.
  QPDF* qpdf() { return read() ? qpdf_.get() : nullptr; }
  const std::vector<QPDFObjectHandle>& pages() {
    read();
    return pages_;
  }

  // A walk over a large form holds hundreds of megabytes until it is done (qpdf keeps every
  // object it has read), so a program must not hold two unfinished ones at once. Park() drops
  // the document's readings (a walk not yet done, with the records it made, and qpdf's objects
  // read for the pages and values) and keeps only the bytes or the open file and the records of
  // a finished walk: the document is read again, as it was read first, when it is next used, and
  // every answer is the same. A document changed in memory, or not read from bytes or a file, is
  // never parked.
  void Park();
  bool parked() const { return parked_; }
  // What the unfinished walk over the fields has had qpdf read: the nodes it looked at (0 when
  // no walk is under way: before the first field call, once the walk is done, while parked).
  std::size_t readingNodes() const;
  // Called once each time a walk over this document's fields has read kLargeReadingNodes
  // nodes, before it reads more: the owner of several documents parks the others then.
  void SetOnLargeReading(std::function<void()> callback) { onLargeReading_ = std::move(callback); }

 private:
  Document() = default;
  bool open(std::shared_ptr<InputSource> forQpdf, std::shared_ptr<InputSource> forRaw,
            const std::string& password);
  void loadPages();
  bool hasCatalog();
  void readRebuilt(const std::string& password);
  // Reads a parked document again; false when it has no reading (then every call fails).
  bool read();
  // Walks the form fields until `count` are listed (or all are).
  void walkFields(std::size_t count);
  void startWalk();
  // The walk is done: its records stay, and a large reading goes.
  void finishWalk();
  void loadFields() { walkFields(SIZE_MAX); }
  // Records the fields the walk has listed since the last call.
  void recordFields();
  FieldRecord recordOf(const FormField& field);
  std::string_view titleOf(const FieldRecord& field) const;
  // Takes qpdf's warnings so far, noting whether it rebuilt the cross-reference table; qpdf
  // keeps them (unprinted) until they are taken.
  void noteWarnings();
  const FieldRecord* field(int index);
  QPDFObjectHandle currentPage();
  // The field's /V as the document's reading gives it (null when the record names none).
  QPDFObjectHandle valueObject(const FieldRecord& field);
  // The field's signature dictionary text, one character per byte.
  std::u16string signatureDictionaryText(const FieldRecord& field);
  std::string renderDictionaryText(const FieldRecord& field);

  // Bytes of a document loaded from memory; qpdf and the raw reader read them in place.
  std::string bytes_;
  std::unique_ptr<Buffer> bytesView_;
  // The bytes qpdf reads when it had to rebuild the table to find a catalog (readRebuilt).
  std::unique_ptr<std::string> rebuiltBytes_;
  std::unique_ptr<Buffer> rebuiltView_;
  std::unique_ptr<QPDF> qpdf_;
  // What qpdf reads, and the password, kept to read a parked document again.
  std::shared_ptr<InputSource> qpdfSource_;
  std::string password_;
  bool parked_ = false;
  std::function<void()> onLargeReading_;
  bool largeReported_ = false;
  std::shared_ptr<InputSource> rawSource_;
  std::unique_ptr<RawObjectReader> rawReader_;
  bool noPages_ = false;  // a TIFF file held as a document
  // Where the "%PDF-" header is that qpdf counts its offsets from, and whether qpdf found the
  // same one (its version agrees).
  qpdf_offset_t headerOffset_ = 0;
  bool headerAgrees_ = true;
  bool rebuiltXref_ = false;
  std::optional<FileIdentity> file_;
  bool changed_ = false;  // the document was changed in memory

  bool pagesLoaded_ = false;
  std::vector<QPDFObjectHandle> pages_;
  // The walk over the form fields while it is under way: the page each annotation stands on,
  // the walker, and whether qpdf had rebuilt its table before the walk began.
  struct Walk {
    // Sorted by object, each annotation once (where it stands first).
    std::vector<std::pair<QPDFObjGen, int>> annotationPage;
    std::unique_ptr<FormFieldWalker> walker;
    bool rebuiltBefore = false;
  };
  std::unique_ptr<Walk> walk_;
  bool walked_ = false;  // the walk is done
  bool fieldsIncomplete_ = false;
  std::vector<FieldRecord> records_;
  // What the records' flat parts name: every field's title and lineage, one after another.
  std::string recordTitles_;
  std::vector<int> recordObjects_;
  StreamFieldValues streamValues_;
  // Texts of the signature dictionaries rendered last, by object: many fields may name one
  // dictionary, which is then read from the file once.
  std::vector<std::pair<QPDFObjGen, std::u16string>> renderedDictionaries_;
  int selectedPage_ = 0;

  struct Image {
    QPDFObjectHandle xobject;
  };
  std::vector<Image> images_;
  int selectedImage_ = 0;
};

}  // namespace pdflib
