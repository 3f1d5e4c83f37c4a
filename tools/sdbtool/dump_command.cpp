// sdbtool dump: the header fields and the points of a blob.

#include <cinttypes>
#include <cstdio>

#include "signdata/raw_data.h"
#include "tools/sdbtool/commands.h"
#include "tools/sdbtool/file_io.h"

namespace sdbtool {

int Fail(const std::string& message) {
  std::fprintf(stderr, "sdbtool: %s\n", message.c_str());
  return 1;
}

int Dump(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("usage: sdbtool dump FILE.sdb");
  const std::string& path = args[0];
  std::string error;
  auto blob = ReadInput(path, error);
  if (!blob) return Fail(error);
  const auto header = SignDataHeader::Read(*blob);
  if (!header) {
    return Fail(path + ": not sign data (shorter than the " + std::to_string(kSignDataHeaderSize) +
                "-byte header)");
  }

  std::printf("version: %" PRIu32 "\n", header->version);
  std::printf("formatWord: %" PRIu32 "\n", header->formatWord);
  std::printf("deviceType: %u\n", unsigned{header->deviceType});
  std::printf("flags: 0x%04X\n", unsigned{header->flags});
  std::printf("xResolution: %u\n", unsigned{header->xResolution});
  std::printf("yResolution: %u\n", unsigned{header->yResolution});
  std::printf("padWidth: %u\n", unsigned{header->padWidth});
  std::printf("padHeight: %u\n", unsigned{header->padHeight});
  std::printf("timeStep: %u\n", unsigned{header->timeStep});
  std::printf("penUpCount: %u\n", unsigned{header->penUpCount});
  std::printf("penDownCount: %u\n", unsigned{header->penDownCount});
  std::printf("maxPressure: %u\n", unsigned{header->maxPressure});
  std::fflush(stdout);

  // The analyser's form of the parse, for no side of any dialog.
  CRawData record(0, nullptr);
  HRESULT status = E_FAIL;
  const auto points = record.ParseBlob(*blob, &status);
  if (status == CRawData::kStatusVersion11) {
    return Fail(path +
                ": version 11 sign data is encrypted by the pad; extract it with the "
                "verifier first");
  }
  if (!points) return Fail(path + ": the sign data yield no points");

  std::printf("points: %zu\n", points->size());
  for (std::size_t i = 0; i < points->size(); ++i) {
    const auto& p = (*points)[i];
    std::printf("%zu %" PRId32 " %" PRId32 " %" PRId32 " %" PRIu32 "\n", i, p.x, p.y, p.pressure,
                p.time);
  }
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the output");
}

}  // namespace sdbtool
