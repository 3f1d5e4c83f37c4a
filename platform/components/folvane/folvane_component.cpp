// The PDF signing component as a shared library of the components folder. It can be created
// and asked for its interface, so the verifier starts as with the maker's component; its
// operations answer E_NOTIMPL until the component's signatures inside a PDF are read.

#include "platform/components/folvane/folvane.h"
#include "platform/components/known_components.h"

namespace components {
namespace {

class FolvaneComponent final : public IComponent, public IFolvane {
 public:
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IFolvane::kIid ? static_cast<IFolvane*>(this) : nullptr;
  }

  HRESULT GetSignatureCount(std::u16string_view, std::int32_t* count) noexcept override {
    return count ? E_NOTIMPL : E_POINTER;
  }
  HRESULT GetSignData(std::u16string_view, std::int32_t, std::vector<std::uint8_t>* signData,
                      std::int32_t*) noexcept override {
    return signData ? E_NOTIMPL : E_POINTER;
  }
  HRESULT GetSignDataAndPlace(std::u16string_view, std::int32_t,
                              std::vector<std::uint8_t>* signData, std::int32_t*, std::int32_t*,
                              std::int32_t*, std::int32_t*, std::int32_t*) noexcept override {
    return signData ? E_NOTIMPL : E_POINTER;
  }
  HRESULT GetSignatureInfo(std::u16string_view, std::optional<std::u16string>* text, std::int32_t,
                           std::int32_t*) noexcept override {
    return text ? E_NOTIMPL : E_POINTER;
  }
};

}  // namespace
}  // namespace components

extern "C" __attribute__((visibility("default"))) HRESULT OrbComponentCreate(
    const char* clsid, components::IComponent** out) {
  return components::CreateComponent<components::FolvaneComponent>(clsid, components::kClsidFolvane,
                                                                   out);
}
