#pragma once
// The run-time binding of the PDF library: loads libkvpdflib16.so by name from the program's
// folder, resolves every DPL function by name and creates one library instance.
//
// A library file that cannot be loaded, or any function missing from it, sets `missing`;
// callers treat such a binding as no binding at all. When DPLCreateLibrary resolved, its
// result becomes `instanceId` (0 = none). The destructor calls DPLReleaseLibrary when the
// instance id is above 0, then unloads the library.
//
// The function pointers keep the library's names, so calls read as they do against the
// library itself: `binding.DPLFormFieldCount(binding.instanceId)`. The wrappers below do the
// same calls and turn text results into owned strings.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdflib/dpl.h"
#include "platform/pdflib/text_conversion.h"

namespace pdflib {

// The library's file name, looked up in LibraryDirectory().
inline constexpr const char* kLibraryFileName = "libkvpdflib16.so";

// Dictionaries of a field's lineage asked of the library at most.
inline constexpr int kMostFieldLineage = 64;

// One entry of qpdf's cross-reference table (DPLGetObjectTable): type 1, an object at `offset`
// bytes from the start of the file; type 2, object number `index` of object stream `stream`.
struct ObjectTableEntry {
  int number = 0;
  int generation = 0;
  int type = 0;
  std::int64_t offset = 0;  // type 1 only
  int stream = 0;           // type 2 only
  int index = 0;            // type 2 only
};

struct ObjectTable {
  bool read = false;           // the library gave a table and it parsed
  bool reconstructed = false;  // qpdf rebuilt the table by scanning the file
  int rootNumber = 0, rootGeneration = 0;
  std::vector<ObjectTableEntry> entries;  // by number, then generation
};

// The folder the binding loads the library from: the program's own folder unless a test set
// another one. An empty path restores the default.
void SetLibraryDirectory(std::filesystem::path directory);
std::filesystem::path LibraryDirectory();

class PdfLibraryBinding {
 public:
  // Loads LibraryDirectory() / kLibraryFileName.
  PdfLibraryBinding();
  // Loads the given library file.
  explicit PdfLibraryBinding(const std::filesystem::path& libraryFile);
  ~PdfLibraryBinding();
  PdfLibraryBinding(const PdfLibraryBinding&) = delete;
  PdfLibraryBinding& operator=(const PdfLibraryBinding&) = delete;

  // True when every function resolved and an instance exists.
  bool usable() const { return !missing && instanceId > 0; }

  void* module = nullptr;
  int instanceId = 0;
  bool missing = false;

  decltype(&::DPLCreateLibrary) DPLCreateLibrary = nullptr;
  decltype(&::DPLReleaseLibrary) DPLReleaseLibrary = nullptr;
  decltype(&::DPLLoadFromFile) DPLLoadFromFile = nullptr;
  decltype(&::DPLLoadFromString) DPLLoadFromString = nullptr;
  decltype(&::DPLSelectedDocument) DPLSelectedDocument = nullptr;
  decltype(&::DPLRemoveDocument) DPLRemoveDocument = nullptr;
  decltype(&::DPLFormFieldCount) DPLFormFieldCount = nullptr;
  decltype(&::DPLFormFieldExists) DPLFormFieldExists = nullptr;
  decltype(&::DPLGetFormFieldType) DPLGetFormFieldType = nullptr;
  decltype(&::DPLGetFormFieldPage) DPLGetFormFieldPage = nullptr;
  decltype(&::DPLGetFormFieldTitle) DPLGetFormFieldTitle = nullptr;
  decltype(&::DPLGetFormFieldValue) DPLGetFormFieldValue = nullptr;
  decltype(&::DPLGetFormFieldCSData) DPLGetFormFieldCSData = nullptr;
  decltype(&::DPLStringResultLength) DPLStringResultLength = nullptr;
  decltype(&::DPLFormFieldValueDamaged) DPLFormFieldValueDamaged = nullptr;
  decltype(&::DPLFormFieldsIncomplete) DPLFormFieldsIncomplete = nullptr;
  decltype(&::DPLGetFormFieldObject) DPLGetFormFieldObject = nullptr;
  decltype(&::DPLSetOrigin) DPLSetOrigin = nullptr;
  decltype(&::DPLPageRotation) DPLPageRotation = nullptr;
  decltype(&::DPLGetFormFieldBound) DPLGetFormFieldBound = nullptr;
  decltype(&::DPLPageWidth) DPLPageWidth = nullptr;
  decltype(&::DPLPageHeight) DPLPageHeight = nullptr;
  decltype(&::DPLSetPageDimensions) DPLSetPageDimensions = nullptr;
  decltype(&::DPLAddImageFromString) DPLAddImageFromString = nullptr;
  decltype(&::DPLDrawImage) DPLDrawImage = nullptr;
  decltype(&::DPLSaveToString) DPLSaveToString = nullptr;
  decltype(&::DPLAnsiStringResultLength) DPLAnsiStringResultLength = nullptr;
  decltype(&::DPLGetObjectTable) DPLGetObjectTable = nullptr;
  decltype(&::DPLCreateBuffer) DPLCreateBuffer = nullptr;
  decltype(&::DPLAddToBuffer) DPLAddToBuffer = nullptr;
  decltype(&::DPLReleaseBuffer) DPLReleaseBuffer = nullptr;

  // Convenience wrappers over the calls above. On a binding that is not usable they return
  // the failure values (0, empty).
  int LoadFromFile(const std::filesystem::path& file, std::u16string_view password = u"");
  // Passes the bytes through a library buffer, so zero bytes survive.
  int LoadFromBytes(const std::vector<std::uint8_t>& bytes, std::u16string_view password = u"");
  // The same for `size` bytes at `data`, which the caller may hold in any form.
  int LoadFromBytes(const std::uint8_t* data, std::size_t size, std::u16string_view password = u"");
  int SelectedDocument();
  int RemoveDocument(int documentId);
  int FormFieldCount();
  // Whether field `index` exists, reading the form only as far as that field.
  bool FormFieldExists(int index);
  int FormFieldType(int index);
  int FormFieldPage(int index);
  std::u16string FormFieldTitle(int index);
  // The same, appended to `out`: a walk over a large form keeps its titles in one text.
  void AppendFormFieldTitle(int index, std::u16string& out);
  std::u16string FormFieldValue(int index);
  std::u16string FormFieldCSData(int index);
  bool FormFieldValueDamaged(int index);
  // Whether the document holds fields beyond those FormFieldCount() counts.
  bool FormFieldsIncomplete();
  // The object number of field `index`'s own dictionary (level 0) or of its ancestor `level`
  // steps up; 0 for a direct dictionary, a level outside the lineage, and on failure.
  int FormFieldObject(int index, int level);
  // The object numbers of field `index`'s dictionaries, its own first and then its ancestors',
  // up to the first that is not an object of its own; at most kMostFieldLineage (the library's
  // walk goes no deeper).
  std::vector<int> FormFieldLineage(int index);
  // The same, appended to `out`; how many were.
  std::size_t AppendFormFieldLineage(int index, std::vector<int>& out);
  int SetOrigin(int origin);
  int PageRotation();
  double FormFieldBound(int index, int edge);
  double PageWidth();
  double PageHeight();
  int SetPageDimensions(double width, double height);
  // Passes the bytes through a library buffer; returns the image id, 0 on failure.
  int AddImageFromBytes(const std::vector<std::uint8_t>& bytes);
  int AddImageFromBytes(const std::uint8_t* data, std::size_t size);
  int DrawImage(double left, double top, double width, double height);
  std::vector<std::uint8_t> SaveToBytes();
  // qpdf's cross-reference table of the selected document; `read` false when the library gave
  // none or a text that is not one.
  ObjectTable GetObjectTable();

 private:
  void bind(const std::filesystem::path& libraryFile);
  std::u16string takeText(const char16_t* text);
  // Copies `bytes` into a new library buffer; null when it cannot be made.
  char* makeBuffer(const std::uint8_t* data, std::size_t size);
};

}  // namespace pdflib
