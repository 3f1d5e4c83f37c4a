/*
 * Loads the PDF library at run time and wraps its C calls in methods that take and return owned
 * C++ values. A constructor passes a path to bind, which opens the file, looks up the functions
 * and creates the instance that later calls name by id. The wrappers test usable() first, because
 * the function pointers may be null otherwise. Results come back as a pointer whose length is
 * asked in a second call, so the two calls must stay together. Input bytes travel through a
 * library buffer that is released after use. The directory setting is shared by the whole process
 * and guarded by a mutex.
 */
#include "platform/pdflib/pdf_library_binding.h"

#include <dlfcn.h>

#include <charconv>
#include <climits>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/winapi/program_directory.h"

namespace pdflib {
namespace {

// The directory override and the mutex that guards it; an empty path stands for the program's own
// folder.
struct DirectorySetting {
  std::mutex mutex;
  std::filesystem::path directory;
};

// A function-local static is built on first use, and the language makes that construction
// thread-safe, so the setting can be used even while other statics are being initialised.
DirectorySetting& directorySetting() {
  static DirectorySetting setting;
  return setting;
}

// Empty when the program's own path is unknown: the library is then not loaded at all rather
// than from the working directory, where a file of that name could be anybody's.
std::filesystem::path programDirectory() {
  return ProgramDirectory().value_or(std::filesystem::path());
}

// The next field of a record: digits with an optional minus sign, then a space or the end.
template <class Number>
bool nextNumber(std::string_view& line, Number& value) {
  // from_chars skips no leading space, accepts no plus sign and reports a value too large for
  // Number as an error. From "12 0 1" it takes 12 and leaves "0 1"; "12 " fails because nothing
  // follows the space.
  const char* end = line.data() + line.size();
  const auto result = std::from_chars(line.data(), end, value);
  if (result.ec != std::errc() || (result.ptr != end && *result.ptr != ' ')) return false;
  line.remove_prefix(static_cast<std::size_t>(result.ptr - line.data()));
  if (line.empty()) return true;
  line.remove_prefix(1);  // the space, which another field must follow
  return !line.empty();
}

// The text of DPLGetObjectTable (see dpl.h) as a table; `read` stays false for any record that
// is not of the form given there.
ObjectTable parseObjectTable(std::string_view text) {
  ObjectTable table;
  // Requiring the final newline rejects a text cut off in the middle of its last record, which
  // could otherwise parse as a shorter number.
  if (text.empty() || text.back() != '\n') return table;
  std::vector<std::string_view> lines;
  // Since the text ends in a newline, find succeeds on every pass and end + 1 stays within the
  // text or at its end.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string_view head = lines.front();
  int reconstructed = 0;
  if (head.substr(0, 6) != "table ") return table;
  head.remove_prefix(6);
  // "table 0 12 0" means not reconstructed, with root object 12 generation 0. A further field
  // leaves head non-empty and fails the table.
  if (!nextNumber(head, reconstructed) || (reconstructed != 0 && reconstructed != 1) ||
      !nextNumber(head, table.rootNumber) || !nextNumber(head, table.rootGeneration) ||
      !head.empty()) {
    return table;
  }
  // There is at least one line here, the head, so the subtraction cannot wrap.
  table.entries.reserve(lines.size() - 1);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    ObjectTableEntry entry;
    if (!nextNumber(line, entry.number) || !nextNumber(line, entry.generation) ||
        !nextNumber(line, entry.type)) {
      return table;
    }
    // "7 0 1 1234" puts object 7 at offset 1234, while "8 0 2 5 3" makes object 8 number 3 in
    // object stream 5. Any other type fails the whole table, not just its own record.
    const bool fields = entry.type == 1 ? nextNumber(line, entry.offset)
                        : entry.type == 2
                            ? nextNumber(line, entry.stream) && nextNumber(line, entry.index)
                            : false;
    if (!fields || !line.empty()) return table;
    table.entries.push_back(entry);
  }
  table.reconstructed = reconstructed == 1;
  // Set last, so a table that stopped at a bad record keeps `read` false although entries may
  // already hold the records before it.
  table.read = true;
  return table;
}

// Looks up one function and stores it with the type of the pointer it goes into. A name that is
// not found leaves that pointer null and returns false.
template <class Fn>
bool resolve(void* module, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(module, name));
  return out != nullptr;
}

}  // namespace

// Affects bindings constructed by default after this call; a binding that has already loaded its
// library keeps it.
void SetLibraryDirectory(std::filesystem::path directory) {
  auto& setting = directorySetting();
  std::lock_guard lock(setting.mutex);
  setting.directory = std::move(directory);
}

std::filesystem::path LibraryDirectory() {
  auto& setting = directorySetting();
  std::lock_guard lock(setting.mutex);
  // The returned path is built before the lock guard is destroyed, so the copy is made under the
  // lock.
  return setting.directory.empty() ? programDirectory() : setting.directory;
}

PdfLibraryBinding::PdfLibraryBinding() {
  // When the directory is unknown, joining an empty path with the file name gives the bare name,
  // which bind refuses because it has no parent path.
  bind(LibraryDirectory() / kLibraryFileName);
}

PdfLibraryBinding::PdfLibraryBinding(const std::filesystem::path& libraryFile) {
  bind(libraryFile);
}

PdfLibraryBinding::~PdfLibraryBinding() {
  // The instance goes first, since the function that releases it lives in the module unloaded
  // below. The test is on the id rather than usable(), so an instance created beside a missing
  // function is released as well.
  if (DPLReleaseLibrary && instanceId > 0) DPLReleaseLibrary(instanceId);
  instanceId = 0;
  if (module) dlclose(module);
  module = nullptr;
}

void PdfLibraryBinding::bind(const std::filesystem::path& libraryFile) {
  // Only a path with a folder is loaded; a bare name would make dlopen search the system's
  // library path, which is not where the program's own library lives.
  if (!libraryFile.has_parent_path()) {
    missing = true;
    return;
  }
  // RTLD_NOW makes unresolved function references fail here rather than at a later call.
  // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded afterwards, and
  // dlsym on this handle still finds them.
  module = dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    missing = true;
    return;
  }
  // Unlike &&, the &= operator evaluates its right side after a failure too, so the remaining
  // pointers are still filled in. A function added to the class needs its own line here, or its
  // pointer stays null while usable() is true.
  bool all = true;
  all &= resolve(module, "DPLCreateLibrary", DPLCreateLibrary);
  all &= resolve(module, "DPLReleaseLibrary", DPLReleaseLibrary);
  all &= resolve(module, "DPLLoadFromFile", DPLLoadFromFile);
  all &= resolve(module, "DPLLoadFromString", DPLLoadFromString);
  all &= resolve(module, "DPLSelectedDocument", DPLSelectedDocument);
  all &= resolve(module, "DPLRemoveDocument", DPLRemoveDocument);
  all &= resolve(module, "DPLFormFieldCount", DPLFormFieldCount);
  all &= resolve(module, "DPLGetFormFieldType", DPLGetFormFieldType);
  all &= resolve(module, "DPLGetFormFieldPage", DPLGetFormFieldPage);
  all &= resolve(module, "DPLGetFormFieldTitle", DPLGetFormFieldTitle);
  all &= resolve(module, "DPLGetFormFieldValue", DPLGetFormFieldValue);
  all &= resolve(module, "DPLGetFormFieldCSData", DPLGetFormFieldCSData);
  all &= resolve(module, "DPLStringResultLength", DPLStringResultLength);
  all &= resolve(module, "DPLFormFieldValueDamaged", DPLFormFieldValueDamaged);
  all &= resolve(module, "DPLFormFieldsIncomplete", DPLFormFieldsIncomplete);
  all &= resolve(module, "DPLFormFieldExists", DPLFormFieldExists);
  all &= resolve(module, "DPLGetFormFieldObject", DPLGetFormFieldObject);
  all &= resolve(module, "DPLSetOrigin", DPLSetOrigin);
  all &= resolve(module, "DPLPageRotation", DPLPageRotation);
  all &= resolve(module, "DPLGetFormFieldBound", DPLGetFormFieldBound);
  all &= resolve(module, "DPLPageWidth", DPLPageWidth);
  all &= resolve(module, "DPLPageHeight", DPLPageHeight);
  all &= resolve(module, "DPLSetPageDimensions", DPLSetPageDimensions);
  all &= resolve(module, "DPLAddImageFromString", DPLAddImageFromString);
  all &= resolve(module, "DPLDrawImage", DPLDrawImage);
  all &= resolve(module, "DPLSaveToString", DPLSaveToString);
  all &= resolve(module, "DPLAnsiStringResultLength", DPLAnsiStringResultLength);
  all &= resolve(module, "DPLGetObjectTable", DPLGetObjectTable);
  all &= resolve(module, "DPLCreateBuffer", DPLCreateBuffer);
  all &= resolve(module, "DPLAddToBuffer", DPLAddToBuffer);
  all &= resolve(module, "DPLReleaseBuffer", DPLReleaseBuffer);
  if (!all) missing = true;
  // Runs even when another function is missing. The instance is then unusable through the
  // wrappers, but the destructor still releases it.
  if (DPLCreateLibrary) instanceId = DPLCreateLibrary();
}

// Copies a text result into an owned string. The length call does not say which text it means, so
// this must run directly after the call that produced `text`, with no other library call between.
// Taking the length from the library keeps zero characters inside the text.
std::u16string PdfLibraryBinding::takeText(const char16_t* text) {
  if (!text) return {};
  int length = DPLStringResultLength(instanceId);
  if (length <= 0) return {};
  return std::u16string(text, static_cast<std::size_t>(length));
}

// Library sizes are ints, hence the upper limit. An empty input gives null too, so loading zero
// bytes fails without reaching the load call. On success the caller owns the buffer and must pass
// it to DPLReleaseBuffer.
char* PdfLibraryBinding::makeBuffer(const std::uint8_t* data, std::size_t length) {
  if (length == 0 || length > static_cast<std::size_t>(INT_MAX)) return nullptr;
  const int size = static_cast<int>(length);
  char* buffer = DPLCreateBuffer(instanceId, size);
  if (!buffer) return nullptr;
  if (DPLAddToBuffer(instanceId, buffer, reinterpret_cast<const char*>(data), size) != 1) {
    // The caller gets null and could not release the buffer itself, so it is released here.
    DPLReleaseBuffer(instanceId, buffer);
    return nullptr;
  }
  return buffer;
}

int PdfLibraryBinding::LoadFromFile(const std::filesystem::path& file,
                                    std::u16string_view password) {
  if (!usable()) return 0;
  std::u16string name = ToUtf16(file.string());
  // The library takes zero-terminated text and a string_view need not end in a zero, so the
  // password is copied.
  std::u16string pass(password);
  return DPLLoadFromFile(instanceId, name.c_str(), pass.c_str());
}

int PdfLibraryBinding::LoadFromBytes(const std::vector<std::uint8_t>& bytes,
                                     std::u16string_view password) {
  return LoadFromBytes(bytes.data(), bytes.size(), password);
}

int PdfLibraryBinding::LoadFromBytes(const std::uint8_t* data, std::size_t size,
                                     std::u16string_view password) {
  if (!usable()) return 0;
  char* buffer = makeBuffer(data, size);
  if (!buffer) return 0;
  std::u16string pass(password);
  int result = DPLLoadFromString(instanceId, buffer, pass.c_str());
  // The buffer is released whether or not the load succeeded; makeBuffer handed over its
  // ownership.
  DPLReleaseBuffer(instanceId, buffer);
  return result;
}

int PdfLibraryBinding::SelectedDocument() {
  return usable() ? DPLSelectedDocument(instanceId) : 0;
}

int PdfLibraryBinding::RemoveDocument(int documentId) {
  return usable() ? DPLRemoveDocument(instanceId, documentId) : 0;
}

int PdfLibraryBinding::FormFieldCount() {
  return usable() ? DPLFormFieldCount(instanceId) : 0;
}

bool PdfLibraryBinding::FormFieldExists(int index) {
  return usable() && DPLFormFieldExists(instanceId, index) == 1;
}

int PdfLibraryBinding::FormFieldType(int index) {
  return usable() ? DPLGetFormFieldType(instanceId, index) : 0;
}

int PdfLibraryBinding::FormFieldPage(int index) {
  return usable() ? DPLGetFormFieldPage(instanceId, index) : 0;
}

std::u16string PdfLibraryBinding::FormFieldTitle(int index) {
  return usable() ? takeText(DPLGetFormFieldTitle(instanceId, index)) : std::u16string();
}

void PdfLibraryBinding::AppendFormFieldTitle(int index, std::u16string& out) {
  if (!usable()) return;
  const char16_t* text = DPLGetFormFieldTitle(instanceId, index);
  // Asked straight after the title call, as in takeText, but the characters go into `out` without
  // a temporary string. A null or empty title leaves `out` unchanged.
  const int length = text ? DPLStringResultLength(instanceId) : 0;
  if (length > 0) out.append(text, static_cast<std::size_t>(length));
}

std::u16string PdfLibraryBinding::FormFieldValue(int index) {
  return usable() ? takeText(DPLGetFormFieldValue(instanceId, index)) : std::u16string();
}

std::u16string PdfLibraryBinding::FormFieldCSData(int index) {
  return usable() ? takeText(DPLGetFormFieldCSData(instanceId, index)) : std::u16string();
}

bool PdfLibraryBinding::FormFieldValueDamaged(int index) {
  return usable() && DPLFormFieldValueDamaged(instanceId, index) == 1;
}

bool PdfLibraryBinding::FormFieldsIncomplete() {
  return usable() && DPLFormFieldsIncomplete(instanceId) == 1;
}

int PdfLibraryBinding::FormFieldObject(int index, int level) {
  return usable() ? DPLGetFormFieldObject(instanceId, index, level) : 0;
}

std::vector<int> PdfLibraryBinding::FormFieldLineage(int index) {
  std::vector<int> objects;
  AppendFormFieldLineage(index, objects);
  return objects;
}

// Walks upward from level 0 and stops at the first number that is not positive. Levels answering
// 12, 5, 0 append 12 and 5 and return 2. What `out` already held stays in front, so a caller can
// keep several lineages in one vector and find each by its count.
std::size_t PdfLibraryBinding::AppendFormFieldLineage(int index, std::vector<int>& out) {
  std::size_t added = 0;
  for (int level = 0; level < kMostFieldLineage; ++level) {
    const int number = FormFieldObject(index, level);
    if (number <= 0) break;
    out.push_back(number);
    ++added;
  }
  return added;
}

int PdfLibraryBinding::SetOrigin(int origin) {
  return usable() ? DPLSetOrigin(instanceId, origin) : 0;
}

int PdfLibraryBinding::PageRotation() {
  return usable() ? DPLPageRotation(instanceId) : 0;
}

double PdfLibraryBinding::FormFieldBound(int index, int edge) {
  return usable() ? DPLGetFormFieldBound(instanceId, index, edge) : 0.0;
}

double PdfLibraryBinding::PageWidth() {
  return usable() ? DPLPageWidth(instanceId) : 0.0;
}

double PdfLibraryBinding::PageHeight() {
  return usable() ? DPLPageHeight(instanceId) : 0.0;
}

int PdfLibraryBinding::SetPageDimensions(double width, double height) {
  return usable() ? DPLSetPageDimensions(instanceId, width, height) : 0;
}

int PdfLibraryBinding::AddImageFromBytes(const std::vector<std::uint8_t>& bytes) {
  return AddImageFromBytes(bytes.data(), bytes.size());
}

int PdfLibraryBinding::AddImageFromBytes(const std::uint8_t* data, std::size_t size) {
  if (!usable()) return 0;
  char* buffer = makeBuffer(data, size);
  if (!buffer) return 0;
  int result = DPLAddImageFromString(instanceId, buffer, 0);
  DPLReleaseBuffer(instanceId, buffer);
  return result;
}

int PdfLibraryBinding::DrawImage(double left, double top, double width, double height) {
  return usable() ? DPLDrawImage(instanceId, left, top, width, height) : 0;
}

std::vector<std::uint8_t> PdfLibraryBinding::SaveToBytes() {
  if (!usable()) return {};
  const char* bytes = DPLSaveToString(instanceId);
  // Byte results have their own length function, separate from the one for text, and it too must
  // follow the call that made the bytes.
  int length = DPLAnsiStringResultLength(instanceId);
  if (!bytes || length <= 0) return {};
  auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(first, first + length);
}

ObjectTable PdfLibraryBinding::GetObjectTable() {
  if (!usable()) return {};
  const char* text = DPLGetObjectTable(instanceId);
  const int length = DPLAnsiStringResultLength(instanceId);
  if (!text || length <= 0) return {};
  ObjectTable table = parseObjectTable(std::string_view(text, static_cast<std::size_t>(length)));
  // Drops the records gathered before a parse failure, so a caller sees either a full table or an
  // empty one.
  if (!table.read) table = ObjectTable();
  return table;
}

}  // namespace pdflib
