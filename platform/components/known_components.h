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

inline constexpr KnownComponent kKnownComponents[] = {
    {kClsidGrennix, "libgrennix.so"},
};

}  // namespace components
