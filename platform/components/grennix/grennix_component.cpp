// The TIFF signing component as a shared library of the components folder.

#include <new>

#include "platform/components/grennix/grennix.h"
#include "platform/components/known_components.h"

namespace components {
namespace {

class GrennixComponent final : public IComponent, public IGrennix {
 public:
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IGrennix::kIid ? static_cast<IGrennix*>(this) : nullptr;
  }
};

}  // namespace
}  // namespace components

extern "C" __attribute__((visibility("default"))) HRESULT OrbComponentCreate(
    const char* clsid, components::IComponent** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || clsid != components::kClsidGrennix.ToString()) return REGDB_E_CLASSNOTREG;
  *out = new (std::nothrow) components::GrennixComponent();
  return *out ? S_OK : E_OUTOFMEMORY;
}
