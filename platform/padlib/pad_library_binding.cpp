#include "platform/padlib/pad_library_binding.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/winapi/program_directory.h"

namespace padlib {

namespace {

std::mutex& BindingMutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& DirectoryOverride() {
  static std::filesystem::path directory;
  return directory;
}

const PadLibraryFunctions*& Override() {
  static const PadLibraryFunctions* functions = nullptr;
  return functions;
}

template <typename Function>
void Resolve(void* module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(module, name));
}

}  // namespace

void SetLibraryDirectory(std::filesystem::path directory) {
  std::lock_guard lock(BindingMutex());
  DirectoryOverride() = std::move(directory);
}

std::filesystem::path LibraryDirectory() {
  {
    std::lock_guard lock(BindingMutex());
    if (!DirectoryOverride().empty()) return DirectoryOverride();
  }
  return ProgramDirectory().value_or(std::filesystem::path());
}

PadLibraryBinding::PadLibraryBinding() : PadLibraryBinding(LibraryDirectory() / kLibraryFileName) {}

PadLibraryBinding::PadLibraryBinding(const std::filesystem::path& libraryFile) {
  // An absolute path, so the loader never searches elsewhere for a library of that name.
  if (!libraryFile.is_absolute()) return;
  module_ = dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) return;
  Resolve(module_, "KvRSADecryptSignData", functions.KvRSADecryptSignData);
  Resolve(module_, "KvControlExit", functions.KvControlExit);
  Resolve(module_, "KvControlGetErrorString", functions.KvControlGetErrorString);
  Resolve(module_, "KvRSACreateHashedImage", functions.KvRSACreateHashedImage);
  if (!functions.complete()) functions = PadLibraryFunctions{};
}

PadLibraryBinding::~PadLibraryBinding() {
  if (module_) dlclose(module_);
}

const PadLibraryFunctions* ActivePadLibrary() {
  static std::unique_ptr<PadLibraryBinding> binding;
  {
    std::lock_guard lock(BindingMutex());
    if (Override()) return Override()->complete() ? Override() : nullptr;
    if (binding && binding->usable()) return &binding->functions;
  }
  auto loaded = std::make_unique<PadLibraryBinding>();
  std::lock_guard lock(BindingMutex());
  if (!binding || !binding->usable()) binding = std::move(loaded);
  return binding->usable() ? &binding->functions : nullptr;
}

ScopedPadLibraryOverride::ScopedPadLibraryOverride(const PadLibraryFunctions& functions) {
  std::lock_guard lock(BindingMutex());
  previous_ = Override();
  Override() = &functions;
}

ScopedPadLibraryOverride::~ScopedPadLibraryOverride() {
  std::lock_guard lock(BindingMutex());
  Override() = previous_;
}

}  // namespace padlib
