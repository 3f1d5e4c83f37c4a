#pragma once
// Interface of the utilities component (pelvoSignatureComUtils), which the verifier's export
// uses to turn a sign-data block into an ISO/IEC 19794-7 file. The operations are declared in
// the order of the component's interface table, each with its slot number (the object's three
// base slots count as 0 to 2).
//
// The component library stands in for the maker's component; until the ISO output is written,
// its operations answer E_NOTIMPL, which the export takes as "no ISO file".

#include <cstdint>
#include <span>
#include <vector>

#include "platform/components/component.h"

namespace components {

class ISignatureUtilities {
 public:
  static constexpr Guid kIid = Guid::FromString("{1DD30B14-667D-43B2-B2F3-3FC4670ACB92}");

  // Slot 30. Takes a sign-data block for the next conversion.
  virtual HRESULT SetSignData(std::span<const std::uint8_t> signData) noexcept = 0;

  // Slot 34. The ISO bytes of the block taken last. `format` and `options` are 0 in every call
  // (the empty VARIANT the maker's interface passes between them carries nothing).
  virtual HRESULT GetIsoData(std::int32_t format, std::int32_t options,
                             std::vector<std::uint8_t>* iso) noexcept = 0;

 protected:
  ~ISignatureUtilities() = default;  // released through the owning component
};

}  // namespace components
