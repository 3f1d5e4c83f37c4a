// The utilities component as a shared library of the components folder. It can be created and
// asked for its interface, so the verifier starts as with the maker's component; its
// operations answer E_NOTIMPL until the ISO output is written.

#include "platform/components/known_components.h"
#include "platform/components/utilities/signature_utilities.h"

namespace components {
namespace {

class UtilitiesComponent final : public IComponent, public ISignatureUtilities {
 public:
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == ISignatureUtilities::kIid ? static_cast<ISignatureUtilities*>(this) : nullptr;
  }

  HRESULT SetSignData(std::span<const std::uint8_t>) noexcept override { return E_NOTIMPL; }
  HRESULT GetIsoData(std::int32_t, std::int32_t, std::vector<std::uint8_t>* iso) noexcept override {
    return iso ? E_NOTIMPL : E_POINTER;
  }
};

}  // namespace
}  // namespace components

extern "C" __attribute__((visibility("default"))) HRESULT OrbComponentCreate(
    const char* clsid, components::IComponent** out) {
  return components::CreateComponent<components::UtilitiesComponent>(
      clsid, components::kClsidSignatureUtilities, out);
}
