#pragma once
// The display name of a pad by the device type code of its sign data (the `deviceType` of a
// SignDataHeader, also the content-signing PADTYPE), as the signature viewing dialog shows it.

#include <cstdint>
#include <string>

// The pad's name; "HW-Type: %d" with the code for a code the table does not name.
std::u16string PadHardwareTypeName(std::uint32_t code);

// True when the table names the code (PadHardwareTypeName gives no "HW-Type: %d" text).
bool IsKnownPadHardwareType(std::uint32_t code);
