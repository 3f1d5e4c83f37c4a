#include "signdata/verifier_points.h"

#include <vector>

std::optional<CRawData::Points> VerifierBlobPoints(CRawData& record,
                                                   std::span<const std::uint8_t> blob) {
  const std::optional<SignDataHeader> header = SignDataHeader::Read(blob);
  if (!header) return std::nullopt;
  if (header->flags & kSignDataFlagCompressed) {
    // The parse may write into the blob (a version-8 header), so it reads a copy.
    std::vector<std::uint8_t> copy(blob.begin(), blob.end());
    return record.ParseBlob(copy);
  }
  std::optional<CRawData::Points> points = record.ParseEncipheredBlobBuffer(blob);
  if (points) {
    record.SetDeviceType(header->deviceType);
    record.SetPadWidth(header->padWidth);
    record.SetPadHeight(header->padHeight);
    record.SetXResolution(header->xResolution);
    record.SetYResolution(header->yResolution);
    record.SetTimeStep(header->timeStep);
  }
  return points;
}
