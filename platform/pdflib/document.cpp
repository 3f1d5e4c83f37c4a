#include "platform/pdflib/document.h"

#include <fcntl.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdflib/capped_flate.h"
#include "platform/pdflib/descriptor_input.h"
#include "platform/pdflib/dictionary_text.h"
#include "platform/pdflib/dpl.h"
#include "platform/pdflib/image_source.h"
#include "platform/pdflib/object_table.h"
#include "platform/pdflib/pdf_header.h"
#include "platform/pdflib/rebuilt_reading.h"
#include "platform/pdflib/text_conversion.h"
#include "platform/winapi/text_encoding.h"

namespace pdflib {
namespace {

// Indirect values of a signature dictionary that are read in place.
constexpr int kMaxResolvedReferences = 256;
// Annotations looked at when mapping widgets to pages.
constexpr std::size_t kMaxAnnotations = 4'000'000;
// Signature dictionaries whose texts are kept (see renderedDictionaries_).
constexpr std::size_t kRenderedDictionaries = 8;
// Largest page side accepted, in points.
constexpr double kMaxPageSide = 1.0e6;

bool isTiffSignature(const unsigned char* b, std::size_t n) {
  return n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                    (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

// A number for a content stream or an array, independent of the process locale.
std::string number(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  std::string out(text, result.ptr);
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

QPDFObjectHandle rectangle(double width, double height) {
  QPDFObjectHandle box = QPDFObjectHandle::newArray();
  box.appendItem(QPDFObjectHandle::newInteger(0));
  box.appendItem(QPDFObjectHandle::newInteger(0));
  box.appendItem(QPDFObjectHandle::newReal(number(width)));
  box.appendItem(QPDFObjectHandle::newReal(number(height)));
  return box;
}

bool validSide(double side) {
  return std::isfinite(side) && side > 0 && side <= kMaxPageSide;
}

// In an encrypted document the strings in the file are enciphered, and so written as the
// writer of the encryption chose (qpdf, for one, writes them all hexadecimal): their written
// form says nothing about the text. Their plain bytes come from qpdf's object model, walked
// alongside the raw tree, and are written as a text is commonly written: a literal string
// (backslash and parentheses escaped) when they are printable ASCII or a UTF-16BE text with
// its byte-order mark, hexadecimal otherwise. A signature dictionary's own /Contents is never
// enciphered (`keepContents`) and keeps its raw form.
void setPlainString(RawValue& raw, const std::string& bytes) {
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                     static_cast<unsigned char>(bytes[1]) == 0xFF;
  bool printable = true;
  for (unsigned char c : bytes) {
    if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c > 0x7E) printable = false;
  }
  raw.text.clear();
  if (utf16 || printable) {
    raw.kind = RawValue::Kind::kLiteralString;
    raw.text = EscapedLiteral(bytes);
    return;
  }
  static const char digits[] = "0123456789ABCDEF";
  raw.kind = RawValue::Kind::kHexString;
  for (unsigned char c : bytes) {
    raw.text += digits[c >> 4];
    raw.text += digits[c & 15];
  }
}

void overlayPlainStrings(RawValue& raw, QPDFObjectHandle object, bool keepContents, int depth) {
  if (depth > 64) return;
  if (raw.isString() && object.isString()) {
    setPlainString(raw, object.getStringValue());
  } else if (raw.kind == RawValue::Kind::kArray && object.isArray()) {
    const int n = object.getArrayNItems();
    for (std::size_t i = 0; i < raw.items.size() && static_cast<int>(i) < n; ++i) {
      overlayPlainStrings(raw.items[i], object.getArrayItem(static_cast<int>(i)), false, depth + 1);
    }
  } else if (raw.kind == RawValue::Kind::kDictionary && object.isDictionary()) {
    for (std::size_t i = 0; i < raw.keys.size() && i < raw.items.size(); ++i) {
      RawValue& value = raw.items[i];
      const std::string name = NormalizeName(raw.keys[i]);
      if (keepContents && depth == 0 && name == "/Contents") continue;
      if (object.hasKey(name)) overlayPlainStrings(value, object.getKey(name), false, depth + 1);
    }
  }
}

}  // namespace

Document::~Document() = default;

namespace {

// The device, inode, size and modification time of the open regular file `fd`, without the hash.
std::optional<Document::FileIdentity> stateOfDescriptor(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  Document::FileIdentity identity;
  identity.device = static_cast<unsigned long long>(info.st_dev);
  identity.inode = static_cast<unsigned long long>(info.st_ino);
  identity.size = static_cast<long long>(info.st_size);
  identity.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
  return identity;
}

// Fills in the SHA-256 of the open file `fd` (its bytes read with pread, so its position stays).
bool hashDescriptor(int fd, Document::FileIdentity& identity) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) return false;
  std::vector<unsigned char> buffer(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0) return false;
    if (got == 0) break;
    if (EVP_DigestUpdate(hash.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      return false;
    }
    offset += got;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(hash.get(), digest, &length) != 1) return false;
  identity.sha256.assign(reinterpret_cast<const char*>(digest), length);
  return true;
}

}  // namespace

bool Document::HasIdentity(const std::string& path, const FileIdentity& identity) {
  // Opened without waiting, and only regular files are read (see OpenFile).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::optional<FileIdentity> found = stateOfDescriptor(fd);
  const bool same = found && found->sameState(identity) && hashDescriptor(fd, *found) &&
                    found->sha256 == identity.sha256;
  ::close(fd);
  return same;
}

std::optional<Document::FileIdentity> Document::unchangedFile() const {
  if (changed_) return std::nullopt;
  return file_;
}

void Document::Rewind() {
  // A parked document has its first page selected when it is read again (if it has pages).
  selectedPage_ = parked_ || !pages_.empty() ? 1 : 0;
  selectedImage_ = 0;
}

std::unique_ptr<Document> Document::OpenFile(const std::string& path, const std::string& password,
                                             Identify identify) {
  // Opened without waiting (a FIFO would block an ordinary open until a writer comes), and
  // only regular files are read: a FIFO or device would block or never end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The head is read with pread: nothing of the file is buffered before its hash is taken.
  unsigned char head[4] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (isTiffSignature(head, got > 0 ? static_cast<std::size_t>(got) : 0)) {
    ::close(fd);
    std::unique_ptr<Document> doc(new Document());
    doc->noPages_ = true;
    return doc;
  }
  // Hashed before qpdf reads anything: a file changed while or after it is read then no longer
  // has this identity, so a document kept aside always holds the bytes its hash is of.
  std::optional<FileIdentity> identity;
  if (identify == Identify::kYes) {
    identity = stateOfDescriptor(fd);
    if (identity && !hashDescriptor(fd, *identity)) identity.reset();
  }
  // A second handle on the same open file (not the same path, which may have been replaced
  // meanwhile) for reading objects as written; both read by position, so neither moves the
  // other.
  const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (second < 0) {
    ::close(fd);
    return nullptr;
  }
  auto forQpdf = std::make_shared<DescriptorInputSource>(fd, path);
  auto forRaw = std::make_shared<DescriptorInputSource>(second, path);
  std::unique_ptr<Document> doc(new Document());
  if (!doc->open(forQpdf, forRaw, password)) return nullptr;
  // An encrypted document is opened with its password; it is not handed out again for
  // another one.
  if (!doc->qpdf_->isEncrypted()) doc->file_ = identity;
  return doc;
}

std::unique_ptr<Document> Document::OpenBytes(std::string bytes, const std::string& password) {
  std::unique_ptr<Document> doc(new Document());
  if (isTiffSignature(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
    doc->noPages_ = true;
    return doc;
  }
  doc->bytes_ = std::move(bytes);
  doc->bytesView_ = std::make_unique<Buffer>(reinterpret_cast<unsigned char*>(doc->bytes_.data()),
                                             doc->bytes_.size());
  auto forQpdf = std::make_shared<BufferInputSource>("memory", doc->bytesView_.get(), false);
  auto forRaw = std::make_shared<BufferInputSource>("memory", doc->bytesView_.get(), false);
  if (!doc->open(forQpdf, forRaw, password)) return nullptr;
  return doc;
}

std::unique_ptr<Document> Document::Blank() {
  std::unique_ptr<Document> doc(new Document());
  doc->qpdf_ = std::make_unique<QPDF>();
  doc->qpdf_->setSuppressWarnings(true);
  doc->qpdf_->emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox", rectangle(612, 792));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", doc->qpdf_->newStream(std::string()));
  QPDFPageDocumentHelper(*doc->qpdf_)
      .addPage(QPDFPageObjectHelper(doc->qpdf_->makeIndirectObject(page)), false);
  doc->loadPages();
  return doc;
}

bool Document::open(std::shared_ptr<InputSource> forQpdf, std::shared_ptr<InputSource> forRaw,
                    const std::string& password) {
  UseCappedFlateDecoding();
  qpdfSource_ = forQpdf;
  password_ = password;
  qpdf_ = std::make_unique<QPDF>();
  qpdf_->setSuppressWarnings(true);
  qpdf_->processInputSource(forQpdf, password.c_str());
  noteWarnings();
  rawSource_ = std::move(forRaw);
  if (!hasCatalog()) readRebuilt(password);
  const PdfHeader header = FindPdfHeader(*rawSource_);
  headerOffset_ = header.offset;
  headerAgrees_ = !header.found || header.version == qpdf_->getPDFVersion();
  rawReader_ = std::make_unique<RawObjectReader>(*qpdf_, rawSource_, headerOffset_);
  loadPages();
  return true;
}

bool Document::hasCatalog() {
  try {
    return qpdf_->getRoot().isDictionary();
  } catch (const std::exception&) {
    return false;
  }
}

void Document::readRebuilt(const std::string& password) {
  // A chain that qpdf follows to no catalog (it ends at a /Prev of 0, or its trailer names a
  // catalog by another generation) is one poppler rebuilds from a scan of the file and reads:
  // the document is read so, when that finds a catalog.
  std::optional<std::string> bytes = BytesForRebuiltReading(*rawSource_);
  if (!bytes) return;
  auto rebuiltBytes = std::make_unique<std::string>(std::move(*bytes));
  auto view = std::make_unique<Buffer>(reinterpret_cast<unsigned char*>(rebuiltBytes->data()),
                                       rebuiltBytes->size());
  auto source = std::make_shared<BufferInputSource>("rebuilt", view.get(), false);
  auto again = std::make_unique<QPDF>();
  again->setSuppressWarnings(true);
  try {
    again->processInputSource(source, password.c_str());
  } catch (const std::exception&) {
    return;
  }
  std::swap(qpdf_, again);
  if (!hasCatalog()) {
    std::swap(qpdf_, again);
    return;
  }
  rebuiltBytes_ = std::move(rebuiltBytes);
  rebuiltView_ = std::move(view);
  noteWarnings();
}

void Document::noteWarnings() {
  if (!qpdf_ || !qpdf_->anyWarnings()) return;
  for (const QPDFExc& warning : qpdf_->getWarnings()) {
    // qpdf's own words when it starts the scan; a warning quoting the file's bytes carries them
    // in a longer detail, never as the whole of it.
    if (warning.getErrorCode() == qpdf_e_damaged_pdf &&
        warning.getMessageDetail() == "Attempting to reconstruct cross-reference table") {
      rebuiltXref_ = true;
    }
  }
}

std::optional<std::string> Document::ObjectTable() {
  if (!read() || !rawSource_ || !headerAgrees_) return std::nullopt;
  loadFields();
  noteWarnings();
  QPDFObjectHandle root = qpdf_->getTrailer().getKey("/Root");
  ObjectTableHead head;
  head.reconstructed = rebuiltXref_;
  if (root.isIndirect()) head.root = root.getObjGen();
  head.headerOffset = headerOffset_;
  return ObjectTableText(qpdf_->getXRefTable(), head);
}

void Document::loadPages() {
  // A page tree qpdf cannot walk leaves the document without pages; its fields can still be
  // read (as placed on no page).
  try {
    pages_ = qpdf_->getAllPages();
  } catch (const std::exception&) {
    pages_.clear();
  }
  noteWarnings();
  pagesLoaded_ = true;
  if (selectedPage_ < 1 || selectedPage_ > static_cast<int>(pages_.size())) {
    selectedPage_ = pages_.empty() ? 0 : 1;
  }
}

bool Document::read() {
  if (!parked_) return qpdf_ != nullptr;
  parked_ = false;
  const int page = selectedPage_;
  try {
    // The same bytes read the same way give the same document: every answer stays as it was.
    open(qpdfSource_, rawSource_, password_);
  } catch (const std::exception&) {
    qpdf_.reset();
    rawReader_.reset();
    pages_.clear();
    return false;
  }
  if (page >= 1 && page <= static_cast<int>(pages_.size())) selectedPage_ = page;
  return true;
}

void Document::Park() {
  if (parked_ || !qpdf_ || !qpdfSource_ || changed_ || !images_.empty()) return;
  if (!walked_) {
    // A walk not yet done starts again: its records are made again, the same.
    walk_.reset();
    records_.clear();
    recordTitles_.clear();
    recordObjects_.clear();
    fieldsIncomplete_ = false;
  }
  streamValues_ = StreamFieldValues();
  renderedDictionaries_.clear();
  pages_.clear();
  rawReader_.reset();
  qpdf_.reset();
  rebuiltView_.reset();
  rebuiltBytes_.reset();
  largeReported_ = false;
  parked_ = true;
}

std::size_t Document::readingNodes() const {
  return walk_ && walk_->walker ? walk_->walker->nodes() : 0;
}

void Document::startWalk() {
  walk_ = std::make_unique<Walk>();
  walk_->rebuiltBefore = rebuiltXref_;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < pages_.size() && seen < kMaxAnnotations; ++i) {
    try {  // one damaged page loses its own annotations only
      QPDFObjectHandle annots = pages_[i].getKey("/Annots");
      if (!annots.isArray()) continue;
      for (auto& annot : annots.aitems()) {
        if (++seen > kMaxAnnotations) break;
        if (annot.isIndirect()) {
          walk_->annotationPage.emplace_back(annot.getObjGen(), static_cast<int>(i) + 1);
        }
      }
    } catch (const std::exception&) {
    }
  }
  // One entry an annotation, the page it stands on first.
  auto& pages = walk_->annotationPage;
  std::stable_sort(pages.begin(), pages.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  pages.erase(std::unique(pages.begin(), pages.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              pages.end());
  walk_->walker = std::make_unique<FormFieldWalker>(*qpdf_, pages_);
}

void Document::walkFields(std::size_t count) {
  if (walked_ || !read()) return;
  if (!walk_) startWalk();
  FormFieldWalker& walker = *walk_->walker;
  // A walk that grows large says so before it reads more, so that its owner can drop the
  // readings of other documents first.
  while (onLargeReading_ && !largeReported_ && !walker.finished() && records_.size() < count) {
    if (walker.nodes() >= kLargeReadingNodes) {
      largeReported_ = true;
      onLargeReading_();
      break;
    }
    walker.Reach(records_.size() + 1);
    recordFields();
  }
  walker.Reach(count);
  recordFields();
  noteWarnings();
  if (walker.finished()) finishWalk();
}

void Document::finishWalk() {
  fieldsIncomplete_ = walk_->walker->incomplete();
  walked_ = true;
  const bool large = walk_->walker->nodes() >= kLargeReadingNodes;
  // qpdf rebuilt its table while the walk read the fields: a reading made again would not
  // rebuild it before it is asked for the same objects, and could read them otherwise.
  const bool rebuilt = rebuiltXref_ && !walk_->rebuiltBefore;
  walk_.reset();
  if (!large || rebuilt) return;
  // The records hold what the walk found; qpdf's reading of every field dictionary goes, and
  // the document is read again, as it was first, for the few objects asked for by number.
  Park();
  // Hundreds of megabytes in small blocks were freed: they go back to the system, or the
  // process keeps them as its own though it reads no more than this again.
  ::malloc_trim(0);
  read();
}

void Document::recordFields() {
  const std::vector<FormField> taken = walk_->walker->TakeFields();
  if (records_.capacity() - records_.size() < taken.size()) {
    records_.reserve(std::max(records_.size() + taken.size(), 2 * records_.capacity()));
  }
  for (const FormField& field : taken) records_.push_back(recordOf(field));
}

std::string_view Document::titleOf(const FieldRecord& f) const {
  return std::string_view(recordTitles_).substr(f.title.at, f.title.size);
}

FieldRecord Document::recordOf(const FormField& f) {
  FieldRecord record;
  try {
    record.type = FieldTypeCode(f);
    const std::string title = FullFieldName(f);
    recordTitles_ += title;
    record.title = {recordTitles_.size() - title.size(), title.size()};
    record.objects.at = recordObjects_.size();
    for (auto node = f.lineage.rbegin(); node != f.lineage.rend(); ++node) {
      QPDFObjectHandle dictionary = *node;
      recordObjects_.push_back(dictionary.isIndirect() ? dictionary.getObjectID() : 0);
      ++record.objects.size;
    }
    // The page of its first widget on a page; the widget that places it is that one, else the
    // first.
    QPDFObjectHandle placed = f.widgets.empty() ? QPDFObjectHandle::newNull() : f.widgets.front();
    const auto& pages = walk_->annotationPage;
    for (QPDFObjectHandle widget : f.widgets) {
      if (!widget.isIndirect()) continue;
      const QPDFObjGen id = widget.getObjGen();
      const auto it =
          std::lower_bound(pages.begin(), pages.end(), id,
                           [](const auto& entry, QPDFObjGen v) { return entry.first < v; });
      if (it != pages.end() && it->first == id) {
        record.page = it->second;
        placed = widget;
        break;
      }
    }
    if (placed.isDictionary()) record.rect = ReadRect(placed.getKey("/Rect"));

    FieldValueRef& v = record.value;
    for (auto node = f.lineage.rbegin(); node != f.lineage.rend(); ++node) {
      QPDFObjectHandle holder = *node;
      QPDFObjectHandle value = holder.getKey("/V");
      // qpdf gives null for a reference whose object is missing or could not be parsed (a file
      // cut short, a lost cross-reference entry), and hasKey() then denies the key: the field's
      // value was there and is lost.
      if (value.isIndirect() && value.isNull()) {
        v.lost = true;
        break;
      }
      if (!value.isNull()) break;  // no value here: the parent's, if any
    }
    QPDFObjectHandle holder = InheritedFieldHolder(f, "/V");
    if (holder.isNull()) return record;
    QPDFObjectHandle value = holder.getKey("/V");
    if (holder.isIndirect()) v.holder = holder.getObjGen();
    if (value.isIndirect()) v.object = value.getObjGen();
    using Kind = FieldValueRef::Kind;
    v.kind = value.isDictionary() ? Kind::kDictionary
             : value.isName()     ? Kind::kName
             : value.isStream()   ? Kind::kStream
             : value.isString()   ? Kind::kString
             : value.isArray()    ? Kind::kArray
                                  : Kind::kOther;
    if (v.kind == Kind::kName) {
      v.text = ToUtf16(value.getName().substr(1));
      v.textRead = true;
    }
    if (holder.isIndirect() || value.isIndirect()) return record;
    // Neither can be found again by number: what is needed of the value is read now.
    if (v.kind == Kind::kString) {
      v.bytes = value.getStringValue();
    } else if (v.kind == Kind::kArray) {
      for (auto& item : value.aitems()) {
        if (!item.isString()) continue;
        if (!v.text.empty()) v.text += u'\n';
        v.text += TextOfStringBytes(item.getStringValue());
      }
      v.textRead = true;
    } else if (v.kind == Kind::kDictionary && record.type == DPL_FIELD_SIGNATURE) {
      v.text = unicode::Latin1ToUtf16(RenderDictionaryText(RawValueFromObject(value)));
      v.textRead = true;
    }
  } catch (const std::exception&) {
    // A damaged object leaves what was read of the field.
  }
  return record;
}

int Document::FieldCount() {
  if (noPages_) return 0;
  loadFields();
  const std::size_t count = records_.size();
  return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

bool Document::HasField(int index) {
  return field(index) != nullptr;
}

bool Document::FieldsIncomplete() {
  if (noPages_) return false;
  loadFields();
  return fieldsIncomplete_;
}

const FieldRecord* Document::field(int index) {
  if (noPages_ || index < 1) return nullptr;
  walkFields(static_cast<std::size_t>(index));
  if (static_cast<std::size_t>(index) > records_.size()) return nullptr;
  const FieldRecord* f = &records_[static_cast<std::size_t>(index) - 1];
  if (f->page > 0) selectedPage_ = f->page;
  return f;
}

QPDFObjectHandle Document::currentPage() {
  if (selectedPage_ < 1 || static_cast<std::size_t>(selectedPage_) > pages_.size()) {
    return QPDFObjectHandle::newNull();
  }
  return pages_[static_cast<std::size_t>(selectedPage_) - 1];
}

QPDFObjectHandle Document::valueObject(const FieldRecord& f) {
  const FieldValueRef& v = f.value;
  if (v.kind == FieldValueRef::Kind::kNone || !read()) return QPDFObjectHandle::newNull();
  if (v.object.getObj() > 0) return qpdf_->getObjectByObjGen(v.object);
  if (v.holder.getObj() > 0) return qpdf_->getObjectByObjGen(v.holder).getKey("/V");
  if (v.bytes) return QPDFObjectHandle::newString(*v.bytes);
  return QPDFObjectHandle::newNull();
}

int Document::FieldType(int index) {
  const FieldRecord* f = field(index);
  return f ? f->type : 0;
}

int Document::FieldPage(int index) {
  const FieldRecord* f = field(index);
  return f ? f->page : 0;
}

std::u16string Document::FieldTitle(int index) {
  const FieldRecord* f = field(index);
  return f ? ToUtf16(titleOf(*f)) : std::u16string();
}

std::u16string Document::FieldValue(int index) {
  const FieldRecord* f = field(index);
  if (!f) return {};
  if (f->type == DPL_FIELD_SIGNATURE) return signatureDictionaryText(*f);
  using Kind = FieldValueRef::Kind;
  const FieldValueRef& v = f->value;
  if (v.kind == Kind::kName) return v.text;
  if (v.kind == Kind::kStream || v.kind == Kind::kString) {
    const auto& value = streamValues_.At(records_, static_cast<std::size_t>(index) - 1,
                                         [this](const FieldRecord& r) { return valueObject(r); });
    return value.text ? *value.text : std::u16string();
  }
  if (v.kind == Kind::kArray) {
    if (v.textRead) return v.text;
    QPDFObjectHandle value = valueObject(*f);
    if (!value.isArray()) return {};
    std::u16string joined;
    for (auto& item : value.aitems()) {
      if (!item.isString()) continue;
      if (!joined.empty()) joined += u'\n';
      joined += TextOfStringBytes(item.getStringValue());
    }
    return joined;
  }
  return {};
}

std::u16string Document::FieldCSData(int index) {
  const FieldRecord* f = field(index);
  if (!f || f->type == DPL_FIELD_SIGNATURE) return {};
  return FieldValue(index);
}

bool Document::FieldValueDamaged(int index) {
  const FieldRecord* f = field(index);
  if (!f) return false;
  using Kind = FieldValueRef::Kind;
  const FieldValueRef& v = f->value;
  if (v.lost) return true;
  if (v.kind == Kind::kNone) return false;
  if (f->type != DPL_FIELD_SIGNATURE) {
    // A text held in a stream that does not decode, or that the library will not give
    // (past the cap of one value or the document's budget), is a value lost as well.
    return (v.kind == Kind::kStream || v.kind == Kind::kString) &&
           !streamValues_
                .At(records_, static_cast<std::size_t>(index) - 1,
                    [this](const FieldRecord& r) { return valueObject(r); })
                .text;
  }
  if (v.kind != Kind::kDictionary) return true;
  try {
    return signatureDictionaryText(*f).size() <= 1;
  } catch (const std::exception&) {
    return true;
  }
}

int Document::FieldObject(int index, int level) {
  const FieldRecord* f = field(index);
  if (!f || level < 0 || static_cast<std::size_t>(level) >= f->objects.size) return 0;
  return recordObjects_[f->objects.at + static_cast<std::size_t>(level)];
}

std::u16string Document::signatureDictionaryText(const FieldRecord& f) {
  const FieldValueRef& v = f.value;
  // Unsigned (no value, or null) or not a dictionary (streams too).
  if (v.kind != FieldValueRef::Kind::kDictionary) return {};
  if (v.textRead) return v.text;
  if (!read()) return {};
  if (v.object.getObj() > 0) {
    for (const auto& [objGen, text] : renderedDictionaries_) {
      if (objGen == v.object) return text;
    }
    std::u16string text = unicode::Latin1ToUtf16(renderDictionaryText(f));
    if (renderedDictionaries_.size() >= kRenderedDictionaries) {
      renderedDictionaries_.erase(renderedDictionaries_.begin());
    }
    renderedDictionaries_.emplace_back(v.object, text);
    return text;
  }
  return unicode::Latin1ToUtf16(renderDictionaryText(f));
}

std::string Document::renderDictionaryText(const FieldRecord& f) {
  const FieldValueRef& v = f.value;
  std::optional<RawValue> raw;
  if (v.object.getObj() > 0) {
    raw = rawReader_->Read(v.object);
  } else if (v.holder.getObj() > 0) {
    if (auto rawHolder = rawReader_->Read(v.holder)) {
      if (const RawValue* entry = rawHolder->find("/V")) raw = *entry;
    }
  }
  if (!raw || raw->kind != RawValue::Kind::kDictionary || raw->isStream) {
    return RenderDictionaryText(RawValueFromObject(valueObject(f)));
  }
  // Which /Contents stands unenciphered in an encrypted file: that of a signature or time-stamp
  // dictionary with a byte range, written directly in it (the same rule qpdf reads and writes
  // by).
  bool keepContents = false;
  if (const RawValue* type = raw->find("/Type")) {
    const std::string name = NormalizeName(type->text);
    const RawValue* contents = raw->find("/Contents");
    keepContents = type->kind == RawValue::Kind::kName &&
                   (name == "/Sig" || name == "/DocTimeStamp") && raw->find("/ByteRange") &&
                   contents && contents->isString();
  }

  // Values the reader needs as text may be written as references (/ByteRange 12 0 R, or an
  // array of indirect numbers); those are read in place. Dictionaries stay references.
  int budget = kMaxResolvedReferences;
  auto resolveScalar = [&](RawValue& item, bool allowArray) {
    if (item.kind != RawValue::Kind::kReference || budget-- <= 0) return;
    auto target = rawReader_->Read(QPDFObjGen(item.objectNumber, item.generation));
    if (!target || target->kind == RawValue::Kind::kDictionary ||
        target->kind == RawValue::Kind::kReference) {
      return;
    }
    if (target->kind == RawValue::Kind::kArray && !allowArray) return;
    item = std::move(*target);
  };
  for (auto& entry : raw->items) {
    resolveScalar(entry, true);
    if (entry.kind == RawValue::Kind::kArray) {
      for (auto& item : entry.items) resolveScalar(item, false);
    }
  }
  if (qpdf_->isEncrypted()) overlayPlainStrings(*raw, valueObject(f), keepContents, 0);
  return RenderDictionaryText(*raw);
}

double Document::FieldBound(int index, int origin, int edge) {
  const FieldRecord* f = field(index);
  if (!f || !f->rect || !read()) return 0.0;
  const PdfRect* rect = &*f->rect;
  QPDFObjectHandle page = currentPage();
  const PdfRect box = page.isDictionary() ? VisiblePageBox(page) : PdfRect{0, 0, 612, 792};
  return pdflib::FieldBound(*rect, box, origin, edge);
}

int Document::PageRotation() {
  if (!read()) return 0;
  QPDFObjectHandle page = currentPage();
  return page.isDictionary() ? PageRotationDegrees(page) : 0;
}

double Document::PageWidth() {
  if (!read()) return 0.0;
  QPDFObjectHandle page = currentPage();
  return page.isDictionary() ? VisiblePageBox(page).width() : 0.0;
}

double Document::PageHeight() {
  if (!read()) return 0.0;
  QPDFObjectHandle page = currentPage();
  return page.isDictionary() ? VisiblePageBox(page).height() : 0.0;
}

bool Document::SetPageDimensions(double width, double height) {
  if (!read()) return false;
  QPDFObjectHandle page = currentPage();
  if (!page.isDictionary() || !validSide(width) || !validSide(height)) return false;
  changed_ = true;
  page.replaceKey("/MediaBox", rectangle(width, height));
  page.replaceKey("/CropBox", rectangle(width, height));
  return true;
}

int Document::AddImage(const std::string& bytes) {
  if (!read()) return 0;
  auto image = DecodeImage(bytes);
  if (!image) return 0;
  changed_ = true;
  QPDFObjectHandle xobject = qpdf_->newStream(std::move(image->data));
  QPDFObjectHandle dict = xobject.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image->width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image->height));
  dict.replaceKey("/ColorSpace",
                  QPDFObjectHandle::newName(image->components == 1 ? "/DeviceGray" : "/DeviceRGB"));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  if (image->dctEncoded) dict.replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
  images_.push_back({xobject});
  selectedImage_ = static_cast<int>(images_.size());
  return selectedImage_;
}

bool Document::DrawImage(int origin, double left, double top, double width, double height) {
  if (!read()) return false;
  QPDFObjectHandle page = currentPage();
  if (!page.isDictionary() || selectedImage_ < 1 || !IsKnownOrigin(origin)) return false;
  for (double v : {left, top, width, height}) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxPageSide) return false;
  }
  if (width <= 0 || height <= 0) return false;
  const PdfRect box = VisiblePageBox(page);
  const double x = box.llx + left;
  const double topEdge = origin == DPL_ORIGIN_TOP_LEFT ? box.ury - top : box.lly + top;
  const double y = topEdge - height;

  QPDFPageObjectHelper helper(page);
  QPDFObjectHandle resources = helper.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Resources", resources);
  }
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) {
    xobjects = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
  } else if (xobjects.isIndirect()) {
    xobjects = xobjects.shallowCopy();
    resources.replaceKey("/XObject", xobjects);
  }
  std::string name;
  for (int n = selectedImage_;; ++n) {
    name = "/DplIm" + std::to_string(n);
    if (!xobjects.hasKey(name)) break;
  }
  xobjects.replaceKey(name, images_[static_cast<std::size_t>(selectedImage_) - 1].xobject);
  // The page's own content may leave its graphics state changed; it is wrapped in q/Q so the
  // image lands where the caller asked.
  const std::string content = "Q\nq " + number(width) + " 0 0 " + number(height) + " " + number(x) +
                              " " + number(y) + " cm " + name + " Do Q\n";
  helper.addPageContents(qpdf_->newStream(std::string("q\n")), true);
  helper.addPageContents(qpdf_->newStream(content), false);
  return true;
}

std::optional<std::string> Document::Save() {
  if (!read()) return std::nullopt;
  QPDFWriter writer(*qpdf_);
  writer.setOutputMemory();
  // Repeatable output for plain documents; an encrypted one keeps its encryption, which
  // needs a random identifier.
  if (!qpdf_->isEncrypted()) writer.setDeterministicID(true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  if (!buffer || buffer->getSize() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace pdflib
