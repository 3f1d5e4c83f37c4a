// The signature comparison component as a shared library of the components folder.

#include <stop_token>

#include "platform/components/comparison/comparison.h"
#include "platform/components/comparison/signature_comparator.h"
#include "platform/components/known_components.h"

namespace components {
namespace {

class ComparisonComponent final : public IComponent, public IComparison {
 public:
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IComparison::kIid ? static_cast<IComparison*>(this) : nullptr;
  }

  HRESULT CompareSignData(std::span<const std::uint8_t> blob,
                          std::int32_t* percent) noexcept override {
    try {
      return comparator_.Compare(blob, percent, stop_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT SetReferenceSignData(std::span<const std::uint8_t> blob) noexcept override {
    try {
      return comparator_.SetReference(blob);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT SetOption(std::int32_t option) noexcept override { return comparator_.SetOption(option); }

  void SetStopToken(std::stop_token token) noexcept override { stop_ = std::move(token); }

 private:
  comparison::SignatureComparator comparator_;
  std::stop_token stop_;
};

}  // namespace
}  // namespace components

extern "C" __attribute__((visibility("default"))) HRESULT OrbComponentCreate(
    const char* clsid, components::IComponent** out) {
  return components::CreateComponent<components::ComparisonComponent>(
      clsid, components::kClsidComparison, out);
}
