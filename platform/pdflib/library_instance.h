#pragma once
// The state of one library instance: its documents (by id), the selected one, the coordinate
// origin, the last text and byte results it handed out, and its buffers. Instances live in a
// process-wide table by id; each call locks its instance for its duration, so a second
// instance on another thread never waits for the first.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdflib/document.h"

namespace pdflib {

class LibraryInstance {
 public:
  std::mutex mutex;

  // Adds a document, selects it and returns its id. When its reading grows large, the large
  // readings of the other documents held (the one kept aside included) are parked: a program
  // that reads an earlier revision of a large document while it holds the document never holds
  // two large readings at once.
  int AddDocument(std::unique_ptr<Document> document);
  // Removes a document. The last one removed that is still its file, unchanged, is kept aside,
  // since the programs load the same file again and again (opening it, counting its fields,
  // checking them), and reading a file with many objects is the slow part.
  bool RemoveDocument(int id);
  // The document kept aside, when it was read from the file at `path` and that file still has
  // its identity; it is rewound to its state right after opening.
  std::unique_ptr<Document> TakeClosed(const std::string& path);
  int selectedId() const { return selected_; }
  Document* selected();
  // The selected document, or a new blank one (selected) when there is none.
  Document* selectedOrBlank();

  int origin = 0;

  // Results handed out by pointer; they stay until the next result of their kind.
  const char16_t* SetText(std::u16string text);
  const char16_t* ClearText() { return SetText({}); }
  int textLength() const;
  const char* SetBytes(std::string bytes);
  int bytesLength() const;

  // Buffers: memory the caller fills and then passes where the library takes bytes.
  char* CreateBuffer(int size);
  bool AddToBuffer(char* buffer, const char* source, int length);
  bool ReleaseBuffer(char* buffer);
  // The bytes a `source` argument stands for: a buffer's content, or a zero-terminated string.
  std::optional<std::string> SourceBytes(const char* source) const;

 private:
  struct Buffer {
    std::unique_ptr<char[]> storage;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  void ParkReadingsBesides(const Document* reading);

  std::map<int, std::unique_ptr<Document>> documents_;
  std::unique_ptr<Document> closed_;
  std::vector<int> loadOrder_;
  int selected_ = 0;
  int nextDocumentId_ = 1;
  std::u16string text_;
  std::string bytes_;
  std::map<const char*, Buffer> buffers_;
};

inline constexpr int kMaxBufferSize = 1 << 30;

// The process-wide table of instances.
int CreateLibraryInstance();
bool ReleaseLibraryInstance(int id);
std::shared_ptr<LibraryInstance> FindLibraryInstance(int id);

}  // namespace pdflib
