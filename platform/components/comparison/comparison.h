#pragma once
// Interface of the signature comparison component. The analyser's comparison worker creates
// the component on its own thread and calls, in this order: SetReferenceSignData with side 1's
// blob, SetOption with 0, CompareSignData with side 2's blob; the percentage comes back through
// the last argument. The operations are declared in the order of the component's interface
// table (the slot each one has there is noted beside it); SetStopToken is ours, added after
// them so that a running comparison can be stopped.
//
// Blobs are lent for the length of a call; the component copies what it keeps.

#include <cstdint>
#include <span>
#include <stop_token>

#include "platform/components/component.h"

namespace components {

class IComparison {
 public:
  static constexpr Guid kIid = Guid::FromString("{02E2EBD6-73E3-4867-9592-33EF24325D1E}");

  // Slot 8. Compares `blob` with the reference and writes the match percentage (0 ... 100) to
  // `*percent`. S_OK; E_POINTER for a null `percent`; E_FAIL when there is no reference or the
  // blob holds no comparable signature; E_ABORT when the stop token ended the comparison;
  // E_OUTOFMEMORY. `*percent` is written only on S_OK.
  virtual HRESULT CompareSignData(std::span<const std::uint8_t> blob,
                                  std::int32_t* percent) noexcept = 0;

  // Slot 13. Makes `blob` the reference of the following comparisons. S_OK, or E_FAIL (the
  // reference is then empty) when the blob holds no comparable signature.
  virtual HRESULT SetReferenceSignData(std::span<const std::uint8_t> blob) noexcept = 0;

  // Slot 21. 0: compare position, pressure and velocity (the default); 1: leave pressure out
  // (for pads whose pressure scales differ). Any other value gives E_INVALIDARG and changes
  // nothing.
  virtual HRESULT SetOption(std::int32_t option) noexcept = 0;

  // Ours. CompareSignData checks this token while it works and gives up with E_ABORT once a
  // stop is requested.
  virtual void SetStopToken(std::stop_token token) noexcept = 0;

 protected:
  ~IComparison() = default;  // released through the owning component, never deleted directly
};

}  // namespace components
