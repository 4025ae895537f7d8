// A whole Obsmill conversion of a recording into a temporary folder: decoding, the epoch
// driver, the RINEX writers and the replacing output files. The input's first byte chooses the
// source format, the RINEX version, the interval and the systems; the rest is the recording.

#include "obsmill/ConversionRun.h"
#include "platform/ManualClock.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/ConversionChoice.h"

#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  TempFolder folder;
  const std::string source = folder / "source.bin";
  {
    std::ofstream out(source, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const ConversionRequest request = ChosenConversion(choice, source, folder.Path());
  LeapSecondCarry leap;
  ConvertRecording(request, leap, nullptr, kFuzzClock);
  return 0;
}
