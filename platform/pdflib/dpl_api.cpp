// The exported C functions. Each finds its instance, locks it for the call, and turns every
// exception (qpdf reports damaged documents by throwing) and every unknown id into the
// function's failure value.

#include <optional>
#include <string>

#include "platform/pdflib/dpl.h"
#include "platform/pdflib/library_instance.h"
#include "platform/pdflib/text_conversion.h"

namespace {

using pdflib::Document;
using pdflib::LibraryInstance;

// Static storage, so the pointer handed out for an unknown id stays valid although no instance
// owns the text.
constexpr char16_t kNoText[] = u"";

// Result is deduced from `failure` alone, and whatever `work` returns is converted to it. A double
// function must therefore pass 0.0: with a plain 0 the result type would be int, and a width of
// 36.75 would come back as 36. The catch-all together with noexcept keeps C++ exceptions from
// crossing the C interface.
template <class Result, class Work>
Result withInstance(int id, Result failure, Work&& work) noexcept {
  try {
    auto instance = pdflib::FindLibraryInstance(id);
    if (!instance) return failure;
    // `work` runs with the mutex held for its whole length. The lock is declared after the
    // instance handle, so it is destroyed first, and the mutex is released while the handle still
    // exists.
    std::lock_guard lock(instance->mutex);
    return work(*instance);
  } catch (...) {
    return failure;
  }
}

// For calls that make sense only with a selected document: having none gives `failure` without
// running `work`. The instance is passed along as well, for settings such as the origin that
// belong to it and not to the document.
template <class Result, class Work>
Result withDocument(int id, Result failure, Work&& work) noexcept {
  return withInstance(id, failure, [&](LibraryInstance& instance) {
    Document* doc = instance.selected();
    return doc ? work(*doc, instance) : failure;
  });
}

// Text results: the instance keeps the text; on any failure its text becomes empty.
template <class Work>
const char16_t* textResult(int id, Work&& work) noexcept {
  // Two try blocks, because a failure needs different handling depending on how far the call got.
  // The inner one knows the instance and still holds its lock, so it can clear the stored text.
  // The outer one covers the lookup, the locking and an exception from ClearText itself, and can
  // only fall back on the static empty text.
  try {
    auto instance = pdflib::FindLibraryInstance(id);
    if (!instance) return kNoText;
    std::lock_guard lock(instance->mutex);
    try {
      Document* doc = instance->selected();
      if (!doc) return instance->ClearText();
      // The text is stored in the instance before the lock goes, because the C caller receives a
      // bare pointer and needs an owner for what it points to.
      return instance->SetText(work(*doc));
    } catch (...) {
      return instance->ClearText();
    }
  } catch (...) {
    return kNoText;
  }
}

// Byte results: the same, with DPLAnsiStringResultLength; `work` gives nullopt on failure.
template <class Work>
const char* bytesResult(int id, Work&& work) noexcept {
  static const char kNoBytes[] = "";
  try {
    auto instance = pdflib::FindLibraryInstance(id);
    if (!instance) return kNoBytes;
    std::lock_guard lock(instance->mutex);
    try {
      Document* doc = instance->selected();
      std::optional<std::string> bytes = doc ? work(*doc) : std::nullopt;
      // A missing document, a nullopt from `work` and an exception all store an empty string,
      // which replaces the previous byte result. The length call that follows then describes this
      // call and not an earlier one.
      return instance->SetBytes(bytes ? std::move(*bytes) : std::string());
    } catch (...) {
      return instance->SetBytes({});
    }
  } catch (...) {
    return kNoBytes;
  }
}

// Lets callers pass a null password: it becomes an empty string, since building a std::u16string
// from a null pointer is undefined.
std::u16string wideArgument(const char16_t* text) {
  return text ? std::u16string(text) : u"";
}

}  // namespace

extern "C" {

// Cannot go through withInstance, as there is no instance to find or lock yet, so it has its own
// catch-all.
int DPLCreateLibrary(void) {
  try {
    return pdflib::CreateLibraryInstance();
  } catch (...) {
    return 0;
  }
}

int DPLReleaseLibrary(int instanceId) {
  try {
    return pdflib::ReleaseLibraryInstance(instanceId) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int DPLLoadFromFile(int instanceId, const char16_t* fileName, const char16_t* password) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    // Checked before the conversion, so a null name is never dereferenced.
    if (!fileName || !*fileName) return 0;
    const std::string path = pdflib::ToUtf8(fileName);
    // A document that TakeClosed hands back for this path is used as it is; the file is opened
    // only when there is none.
    std::unique_ptr<Document> doc = instance.TakeClosed(path);
    if (!doc) {
      doc = Document::OpenFile(path, pdflib::ToUtf8(wideArgument(password)),
                               Document::Identify::kYes);
    }
    // Leaves before AddDocument, so a file that does not open adds no document and does not change
    // the selection.
    if (!doc) return 0;
    instance.AddDocument(std::move(doc));
    return 1;
  });
}

int DPLLoadFromString(int instanceId, const char* source, const char16_t* password) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    auto bytes = instance.SourceBytes(source);
    // Empty input fails here, before any parsing and before the password is converted.
    if (!bytes || bytes->empty()) return 0;
    auto doc = Document::OpenBytes(std::move(*bytes), pdflib::ToUtf8(wideArgument(password)));
    if (!doc) return 0;
    instance.AddDocument(std::move(doc));
    return 1;
  });
}

int DPLSelectedDocument(int instanceId) {
  // Uses withInstance because having no selected document is an ordinary answer here, given by
  // selectedId, and not a failure.
  return withInstance(instanceId, 0,
                      [](LibraryInstance& instance) { return instance.selectedId(); });
}

int DPLRemoveDocument(int instanceId, int documentId) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    return instance.RemoveDocument(documentId) ? 1 : 0;
  });
}

int DPLFormFieldCount(int instanceId) {
  return withDocument(instanceId, 0,
                      [](Document& doc, LibraryInstance&) { return doc.FieldCount(); });
}

int DPLFormFieldExists(int instanceId, int index) {
  return withDocument(instanceId, 0,
                      [&](Document& doc, LibraryInstance&) { return doc.HasField(index) ? 1 : 0; });
}

int DPLGetFormFieldType(int instanceId, int index) {
  return withDocument(instanceId, 0,
                      [&](Document& doc, LibraryInstance&) { return doc.FieldType(index); });
}

int DPLGetFormFieldPage(int instanceId, int index) {
  return withDocument(instanceId, 0,
                      [&](Document& doc, LibraryInstance&) { return doc.FieldPage(index); });
}

const char16_t* DPLGetFormFieldTitle(int instanceId, int index) {
  return textResult(instanceId, [&](Document& doc) { return doc.FieldTitle(index); });
}

const char16_t* DPLGetFormFieldValue(int instanceId, int index) {
  return textResult(instanceId, [&](Document& doc) { return doc.FieldValue(index); });
}

const char16_t* DPLGetFormFieldCSData(int instanceId, int index) {
  return textResult(instanceId, [&](Document& doc) { return doc.FieldCSData(index); });
}

int DPLFormFieldValueDamaged(int instanceId, int index) {
  return withDocument(instanceId, 0, [&](Document& doc, LibraryInstance&) {
    return doc.FieldValueDamaged(index) ? 1 : 0;
  });
}

int DPLFormFieldsIncomplete(int instanceId) {
  return withDocument(instanceId, 0, [](Document& doc, LibraryInstance&) {
    return doc.FieldsIncomplete() ? 1 : 0;
  });
}

int DPLGetFormFieldObject(int instanceId, int index, int level) {
  return withDocument(instanceId, 0, [&](Document& doc, LibraryInstance&) {
    return doc.FieldObject(index, level);
  });
}

// Reads the length of the stored text without producing a new one, so it can follow a text call
// without disturbing its pointer. It does not need a selected document, as the text belongs to the
// instance.
int DPLStringResultLength(int instanceId) {
  return withInstance(instanceId, 0,
                      [](LibraryInstance& instance) { return instance.textLength(); });
}

int DPLSetOrigin(int instanceId, int origin) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    if (!pdflib::IsKnownOrigin(origin)) return 0;
    // Kept on the instance, so it applies to whichever document is selected later.
    // DPLGetFormFieldBound and DPLDrawImage read it at the time of their own call; bounds already
    // returned are not affected.
    instance.origin = origin;
    return 1;
  });
}

int DPLPageRotation(int instanceId) {
  return withDocument(instanceId, 0,
                      [](Document& doc, LibraryInstance&) { return doc.PageRotation(); });
}

// A result of 0.0 can be a real edge or a failure; DPLFormFieldExists tells whether the field is
// there.
double DPLGetFormFieldBound(int instanceId, int index, int edge) {
  return withDocument(instanceId, 0.0, [&](Document& doc, LibraryInstance& instance) {
    return doc.FieldBound(index, instance.origin, edge);
  });
}

double DPLPageWidth(int instanceId) {
  return withDocument(instanceId, 0.0,
                      [](Document& doc, LibraryInstance&) { return doc.PageWidth(); });
}

double DPLPageHeight(int instanceId) {
  return withDocument(instanceId, 0.0,
                      [](Document& doc, LibraryInstance&) { return doc.PageHeight(); });
}

int DPLSetPageDimensions(int instanceId, double width, double height) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    // withDocument would treat a missing selection as failure, but the page building calls start a
    // blank document instead, so they go through withInstance and selectedOrBlank.
    Document* doc = instance.selectedOrBlank();
    return doc && doc->SetPageDimensions(width, height) ? 1 : 0;
  });
}

int DPLAddImageFromString(int instanceId, const char* source, int options) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    // Options and source bytes are checked before selectedOrBlank, so a call with unusable
    // arguments does not create a blank document as a side effect.
    if (options != 0) return 0;
    auto bytes = instance.SourceBytes(source);
    if (!bytes || bytes->empty()) return 0;
    Document* doc = instance.selectedOrBlank();
    return doc ? doc->AddImage(*bytes) : 0;
  });
}

int DPLDrawImage(int instanceId, double left, double top, double width, double height) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    Document* doc = instance.selectedOrBlank();
    return doc && doc->DrawImage(instance.origin, left, top, width, height) ? 1 : 0;
  });
}

// Shares one byte store with DPLGetObjectTable: a caller that needs both results must copy the
// first, with its length, before asking for the second.
const char* DPLSaveToString(int instanceId) {
  return bytesResult(instanceId, [](Document& doc) { return doc.Save(); });
}

const char* DPLGetObjectTable(int instanceId) {
  return bytesResult(instanceId, [](Document& doc) { return doc.ObjectTable(); });
}

int DPLAnsiStringResultLength(int instanceId) {
  return withInstance(instanceId, 0,
                      [](LibraryInstance& instance) { return instance.bytesLength(); });
}

char* DPLCreateBuffer(int instanceId, int size) {
  // The cast fixes Result as char*; a bare nullptr would deduce std::nullptr_t, to which the
  // buffer pointer cannot be converted.
  return withInstance(instanceId, static_cast<char*>(nullptr),
                      [&](LibraryInstance& instance) { return instance.CreateBuffer(size); });
}

int DPLAddToBuffer(int instanceId, char* buffer, const char* source, int sourceLength) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    return instance.AddToBuffer(buffer, source, sourceLength) ? 1 : 0;
  });
}

int DPLReleaseBuffer(int instanceId, char* buffer) {
  return withInstance(instanceId, 0, [&](LibraryInstance& instance) {
    return instance.ReleaseBuffer(buffer) ? 1 : 0;
  });
}

}  // extern "C"
