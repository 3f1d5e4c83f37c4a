#include "platform/components/registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <system_error>

#include "platform/components/known_components.h"
#include "platform/winapi/program_directory.h"

namespace components {
namespace {

using CreateFunction = HRESULT (*)(const char*, IComponent**);

struct Registry {
  std::mutex mutex;
  std::filesystem::path directory;
  std::map<Guid, Factory> factories;
  std::map<std::string, CreateFunction> loaded;  // full library path -> entry point
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// The default components folder beside the program; empty when the program's own path is
// unknown. Never the working directory: a library found there could be anybody's.
std::filesystem::path defaultComponentDirectory() {
  std::optional<std::filesystem::path> program = ProgramDirectory();
  return program ? *program / "components" : std::filesystem::path();
}

// Opens the library once and returns its entry point, or nullptr.
CreateFunction entryPoint(Registry& reg, const std::filesystem::path& file) {
  auto it = reg.loaded.find(file.string());
  if (it != reg.loaded.end()) return it->second;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto fn = reinterpret_cast<CreateFunction>(dlsym(handle, "OrbComponentCreate"));
  if (!fn) {
    dlclose(handle);
    return nullptr;
  }
  reg.loaded.emplace(file.string(), fn);
  return fn;
}

}  // namespace

void SetComponentDirectory(std::filesystem::path directory) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.directory = std::move(directory);
}

std::filesystem::path ComponentDirectory() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.directory.empty() ? defaultComponentDirectory() : reg.directory;
}

void RegisterFactory(const Guid& clsid, Factory factory) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (factory) {
    reg.factories[clsid] = std::move(factory);
  } else {
    reg.factories.erase(clsid);
  }
}

std::string LibraryFileFor(const Guid& clsid) {
  for (const auto& known : kKnownComponents) {
    if (known.clsid == clsid) return std::string(known.libraryFile);
  }
  return {};
}

HRESULT CreateInstance(const Guid& clsid, const Guid& iid, std::shared_ptr<IComponent>& object,
                       void*& iface) {
  object.reset();
  iface = nullptr;

  std::unique_ptr<IComponent> made;
  {
    auto directory = ComponentDirectory();
    auto& reg = registry();
    std::unique_lock lock(reg.mutex);
    auto fake = reg.factories.find(clsid);
    if (fake != reg.factories.end()) {
      Factory factory = fake->second;
      lock.unlock();
      made = factory();
      if (!made) return E_FAIL;
    } else {
      std::string file = LibraryFileFor(clsid);
      if (file.empty()) return REGDB_E_CLASSNOTREG;
      CreateFunction create = directory.empty() ? nullptr : entryPoint(reg, directory / file);
      lock.unlock();
      if (!create) return CO_E_DLLNOTFOUND;
      IComponent* raw = nullptr;
      HRESULT hr = create(clsid.ToString().c_str(), &raw);
      made.reset(raw);
      if (FAILED(hr)) return hr;
      if (!made) return E_FAIL;
    }
  }

  void* p = made->QueryInterface(iid);
  if (!p) return E_NOINTERFACE;
  object = std::shared_ptr<IComponent>(std::move(made));
  iface = p;
  return S_OK;
}

}  // namespace components
