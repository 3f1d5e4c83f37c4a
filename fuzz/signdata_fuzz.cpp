// Feeds arbitrary bytes to the sign-data parse of both record forms and loads whatever it yields
// with and without full dynamics, then reads every derived measure. The first byte chooses the
// analyser's side (its low two bits); the rest is the blob.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "signdata/raw_data.h"

namespace {

class Owner final : public IRawDataOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override { return side == 1 ? one_ : two_; }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    (side == 1 ? one_ : two_) = value;
  }

 private:
  std::int32_t one_ = 0;
  std::int32_t two_ = 0;
};

void Exercise(CRawData& record, std::vector<std::uint8_t> blob) {
  HRESULT status = 0;
  const auto points = record.ParseBlob(blob, &status);
  if (!points) return;
  for (bool fullDynamic : {false, true}) {
    if (record.LoadPoints(*points, fullDynamic) != S_OK) continue;
    Rect32 r;
    record.GetBoundingRect(r);
    record.GetXRect(r, true);
    record.GetYRect(r, false);
    record.GetPressureRect(r);
    record.GetVelocityRect(&r);
    const auto payload = record.BuildPayloadV10();
    record.BuildBlob(payload, 0, 6, 10);
  }
  CRawData copy;
  copy.CopyFrom(record);
  copy.AddPoint(1, 2, 3, 4, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int side = data[0] & 3;
  std::vector<std::uint8_t> blob(data + 1, data + size);

  Owner owner;
  CRawData analyser(side, &owner);
  Exercise(analyser, blob);
  CRawData verifier;
  Exercise(verifier, blob);
  CRawData buffer;
  buffer.ParseBlobBuffer(blob);
  return 0;
}
