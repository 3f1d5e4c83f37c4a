#pragma once
// Interface of the TIFF signing component. The operations the programs call are declared here,
// in the order of the component's interface table, as the work that uses them arrives.

#include "platform/components/component.h"

namespace components {

class IGrennix {
 public:
  static constexpr Guid kIid = Guid::FromString("{74A242B4-FFED-4485-B679-ED5994D3A5C1}");

 protected:
  ~IGrennix() = default;  // released through the owning component, never deleted directly
};

}  // namespace components
