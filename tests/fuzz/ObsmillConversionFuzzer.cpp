// A whole Obsmill conversion of a recording into a temporary folder: decoding, the epoch
// driver, the RINEX writers and the replacing output files. The input's first byte chooses the
// source format, the RINEX version, the interval and the systems; the rest is the recording.

#include "obsmill/ConversionRun.h"
#include "tests/common/TempFolder.h"

#include <cstdint>
#include <fstream>
#include <optional>

namespace {

constexpr SourceFormat kFormats[] = {
    SourceFormat::kUbx,
    SourceFormat::kKr230,
    SourceFormat::kRtcm3,
    SourceFormat::kKr260,
    SourceFormat::kKr360DualAntenna,
    SourceFormat::kKl490,
    SourceFormat::kMirel,
    SourceFormat::kCmr,
};
const std::optional<double> kIntervals[] = {std::nullopt, 0.0, 1.0, 30.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  TempFolder folder;
  const std::string source = folder / "source.bin";
  {
    std::ofstream out(source, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  ConversionRequest request;
  request.sourcePath = source;
  request.saveFolder = folder.Path();
  request.stationName = "fuzz";
  request.sourceFormat = kFormats[choice & 7];
  request.rinexVersion = (choice & 8) ? 2.10 : 3.02;
  request.interval = kIntervals[(choice >> 4) & 3];
  request.positionList = (choice & 0x40) != 0;
  request.glonass = request.bds = request.galileo = (choice & 0x80) == 0;
  request.startWeek = 2280;
  request.startSeconds = 345600.0;
  request.programTime = 1700000000;
  LeapSecondCarry leap;
  ConvertRecording(request, leap, nullptr);
  return 0;
}
