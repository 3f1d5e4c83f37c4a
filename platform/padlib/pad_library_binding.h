#pragma once
// The run-time binding of the pad library: loads libulvastro.so by name from the program's
// folder and resolves its four functions, as the program binds the outside library it stands
// in for. A library that cannot be loaded, or one that lacks a function, is no library: every
// caller then fails its operation the way it fails when the library reports an error.

#include <filesystem>
#include <memory>

#include "platform/padlib/ulvastro.h"

namespace padlib {

inline constexpr const char* kLibraryFileName = "libulvastro.so";

// The folder the binding loads the library from: the program's own folder unless a test set
// another one. An empty path restores the default.
void SetLibraryDirectory(std::filesystem::path directory);
std::filesystem::path LibraryDirectory();

// The library's functions, under the library's names.
struct PadLibraryFunctions {
  decltype(&::KvRSADecryptSignData) KvRSADecryptSignData = nullptr;
  decltype(&::KvControlExit) KvControlExit = nullptr;
  decltype(&::KvControlGetErrorString) KvControlGetErrorString = nullptr;
  decltype(&::KvRSACreateHashedImage) KvRSACreateHashedImage = nullptr;

  bool complete() const {
    return KvRSADecryptSignData && KvControlExit && KvControlGetErrorString &&
           KvRSACreateHashedImage;
  }
};

class PadLibraryBinding {
 public:
  // Loads LibraryDirectory() / kLibraryFileName.
  PadLibraryBinding();
  explicit PadLibraryBinding(const std::filesystem::path& libraryFile);
  ~PadLibraryBinding();
  PadLibraryBinding(const PadLibraryBinding&) = delete;
  PadLibraryBinding& operator=(const PadLibraryBinding&) = delete;

  bool usable() const { return functions.complete(); }

  PadLibraryFunctions functions;

 private:
  void* module_ = nullptr;
};

// The functions the verification layer calls: those of the library in LibraryDirectory(),
// loaded on first use (and tried again while it cannot be loaded), or those a test put in place.
// Null when there is no usable library.
const PadLibraryFunctions* ActivePadLibrary();

// Puts other functions (a test's fakes) in the library's place for the life of the object; an
// incomplete set stands for a library that cannot be loaded.
class ScopedPadLibraryOverride {
 public:
  explicit ScopedPadLibraryOverride(const PadLibraryFunctions& functions);
  ~ScopedPadLibraryOverride();
  ScopedPadLibraryOverride(const ScopedPadLibraryOverride&) = delete;
  ScopedPadLibraryOverride& operator=(const ScopedPadLibraryOverride&) = delete;

 private:
  const PadLibraryFunctions* previous_;
};

}  // namespace padlib
