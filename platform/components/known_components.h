#pragma once
// Class ids of the outside components and the library files that serve them.

#include <string_view>

#include "platform/winapi/guid.h"

namespace components {

struct KnownComponent {
  Guid clsid;
  std::string_view libraryFile;
};

// The TIFF signing component.
inline constexpr Guid kClsidGrennix = Guid::FromString("{308293D8-52B0-49B3-9191-0DE86E87E71F}");
// The signature comparison component.
inline constexpr Guid kClsidComparison =
    Guid::FromString("{6531551D-3968-4DF9-9D2C-3F97AA039F14}");

inline constexpr KnownComponent kKnownComponents[] = {
    {kClsidGrennix, "libgrennix.so"},
    {kClsidComparison, "libcomparison.so"},
};

}  // namespace components
