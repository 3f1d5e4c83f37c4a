#pragma once
// Creates components by class id. A class id maps to a shared library in the program's
// components folder (known_components.cpp lists them); the library exports
//   extern "C" HRESULT OrbComponentCreate(const char* clsid, components::IComponent** out)
// and hands over ownership of *out. A test can register a factory for a class id, which then
// takes precedence over the library.
//
// Libraries stay loaded once opened: objects they made may outlive every caller's pointer.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/components/component.h"

namespace components {

using Factory = std::function<std::unique_ptr<IComponent>()>;

// The folder that holds the component libraries; by default "components" beside the program.
void SetComponentDirectory(std::filesystem::path directory);
std::filesystem::path ComponentDirectory();

// Registers a factory for `clsid`, replacing the library lookup; an empty factory removes it.
void RegisterFactory(const Guid& clsid, Factory factory);

// The library file name (without folder) that serves `clsid`, or empty when the id is unknown.
std::string LibraryFileFor(const Guid& clsid);

// Creates the object for `clsid` and asks it for `iid`. On success `object` owns it and
// `iface` points to the requested interface. Failures leave both empty:
// REGDB_E_CLASSNOTREG (unknown id), CO_E_DLLNOTFOUND (library missing or not loadable),
// E_NOINTERFACE (object lacks the interface), or the factory's own failure.
HRESULT CreateInstance(const Guid& clsid, const Guid& iid, std::shared_ptr<IComponent>& object,
                       void*& iface);

// Typed form: Interface names its id as `static constexpr Guid kIid`.
template <class Interface>
HRESULT CreateInstance(const Guid& clsid, ComPtr<Interface>& out) {
  std::shared_ptr<IComponent> object;
  void* iface = nullptr;
  HRESULT hr = CreateInstance(clsid, Interface::kIid, object, iface);
  out = FAILED(hr) ? ComPtr<Interface>()
                   : ComPtr<Interface>(std::move(object), static_cast<Interface*>(iface));
  return hr;
}

}  // namespace components
