#include "platform/pdflib/library_instance.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace pdflib {
namespace {

struct InstanceTable {
  std::mutex mutex;
  std::map<int, std::shared_ptr<LibraryInstance>> instances;
  int nextId = 1;
};

InstanceTable& table() {
  static InstanceTable instance;
  return instance;
}

int clampLength(std::size_t n) {
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

}  // namespace

int LibraryInstance::AddDocument(std::unique_ptr<Document> document) {
  // Called inside a call of this instance (its lock is held), on the same thread.
  Document* reading = document.get();
  document->SetOnLargeReading([this, reading] { ParkReadingsBesides(reading); });
  const int id = nextDocumentId_;
  nextDocumentId_ = nextDocumentId_ == INT_MAX ? 1 : nextDocumentId_ + 1;
  documents_[id] = std::move(document);
  loadOrder_.push_back(id);
  selected_ = id;
  return id;
}

void LibraryInstance::ParkReadingsBesides(const Document* reading) {
  for (auto& [id, document] : documents_) {
    if (document.get() != reading && document->readingNodes() >= kLargeReadingNodes) {
      document->Park();
    }
  }
  if (closed_ && closed_.get() != reading && closed_->readingNodes() >= kLargeReadingNodes) {
    closed_->Park();
  }
}

bool LibraryInstance::RemoveDocument(int id) {
  auto found = documents_.find(id);
  if (found == documents_.end()) return false;
  if (found->second->unchangedFile()) {
    closed_ = std::move(found->second);
  }
  documents_.erase(found);
  loadOrder_.erase(std::remove(loadOrder_.begin(), loadOrder_.end(), id), loadOrder_.end());
  if (selected_ == id) selected_ = loadOrder_.empty() ? 0 : loadOrder_.back();
  return true;
}

std::unique_ptr<Document> LibraryInstance::TakeClosed(const std::string& path) {
  if (!closed_) return nullptr;
  const std::optional<Document::FileIdentity> file = closed_->unchangedFile();
  if (!file || !Document::HasIdentity(path, *file)) return nullptr;
  std::unique_ptr<Document> document = std::move(closed_);
  document->Rewind();
  return document;
}

Document* LibraryInstance::selected() {
  auto it = documents_.find(selected_);
  return it == documents_.end() ? nullptr : it->second.get();
}

Document* LibraryInstance::selectedOrBlank() {
  if (Document* doc = selected()) return doc;
  auto blank = Document::Blank();
  if (!blank) return nullptr;
  AddDocument(std::move(blank));
  return selected();
}

const char16_t* LibraryInstance::SetText(std::u16string text) {
  text_ = std::move(text);
  return text_.c_str();
}

int LibraryInstance::textLength() const {
  return clampLength(text_.size());
}

const char* LibraryInstance::SetBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  return bytes_.c_str();
}

int LibraryInstance::bytesLength() const {
  return clampLength(bytes_.size());
}

char* LibraryInstance::CreateBuffer(int size) {
  if (size < 0 || size > kMaxBufferSize) return nullptr;
  Buffer buffer;
  // One byte more than asked, so that even an empty buffer has an address of its own.
  buffer.storage.reset(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
  if (!buffer.storage) return nullptr;
  buffer.capacity = static_cast<std::size_t>(size);
  char* address = buffer.storage.get();
  buffers_.emplace(address, std::move(buffer));
  return address;
}

bool LibraryInstance::AddToBuffer(char* address, const char* source, int length) {
  auto it = buffers_.find(address);
  if (it == buffers_.end() || length < 0 || (length > 0 && !source)) return false;
  Buffer& buffer = it->second;
  if (static_cast<std::size_t>(length) > buffer.capacity - buffer.used) return false;
  if (length > 0) std::memcpy(buffer.storage.get() + buffer.used, source, length);
  buffer.used += static_cast<std::size_t>(length);
  return true;
}

bool LibraryInstance::ReleaseBuffer(char* address) {
  return buffers_.erase(address) > 0;
}

std::optional<std::string> LibraryInstance::SourceBytes(const char* source) const {
  if (!source) return std::nullopt;
  auto it = buffers_.find(source);
  if (it != buffers_.end()) return std::string(it->second.storage.get(), it->second.used);
  return std::string(source);
}

int CreateLibraryInstance() {
  auto& t = table();
  auto instance = std::make_shared<LibraryInstance>();
  std::lock_guard lock(t.mutex);
  for (int tries = 0; tries < 1000; ++tries) {
    const int id = t.nextId;
    t.nextId = t.nextId == INT_MAX ? 1 : t.nextId + 1;
    if (t.instances.emplace(id, instance).second) return id;
  }
  return 0;
}

bool ReleaseLibraryInstance(int id) {
  std::shared_ptr<LibraryInstance> released;
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.instances.find(id);
    if (it == t.instances.end()) return false;
    released = std::move(it->second);
    t.instances.erase(it);
  }
  // A call still running on another thread keeps its own reference; the instance goes when
  // that call returns. Otherwise it goes here, outside the table's lock.
  return true;
}

std::shared_ptr<LibraryInstance> FindLibraryInstance(int id) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.instances.find(id);
  return it == t.instances.end() ? nullptr : it->second;
}

}  // namespace pdflib
