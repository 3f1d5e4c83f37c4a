#pragma once
// The base of every outside component. A component is an object made by a factory (a shared
// library in the program's components folder, or a fake that a test registers) and asked for
// its interfaces by id, as the programs did with in-process COM servers.

#include <memory>
#include <new>
#include <utility>

#include "platform/winapi/guid.h"
#include "platform/winapi/hresult.h"

namespace components {

class IComponent {
 public:
  virtual ~IComponent() = default;
  // The object's implementation of `iid`, or nullptr when it has none.
  virtual void* QueryInterface(const Guid& iid) noexcept = 0;
};

// Owning pointer to one interface of a component. Copies share the object; the object is
// released with the last copy.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::shared_ptr<IComponent> object, Interface* iface)
      : object_(std::move(object)), iface_(iface) {}

  Interface* get() const noexcept { return iface_; }
  Interface* operator->() const noexcept { return iface_; }
  Interface& operator*() const noexcept { return *iface_; }
  explicit operator bool() const noexcept { return iface_ != nullptr; }
  void reset() noexcept {
    iface_ = nullptr;
    object_.reset();
  }

 private:
  std::shared_ptr<IComponent> object_;
  Interface* iface_ = nullptr;
};

// What every component library's OrbComponentCreate does (registry.h): a new `Component` in
// *out when `clsid` is the text of `own`, the library's one class id. E_POINTER without `out`,
// REGDB_E_CLASSNOTREG for another class, E_OUTOFMEMORY when the object cannot be made.
template <class Component>
HRESULT CreateComponent(const char* clsid, const Guid& own, IComponent** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || clsid != own.ToString()) return REGDB_E_CLASSNOTREG;
  *out = new (std::nothrow) Component();
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace components
