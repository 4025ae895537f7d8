#pragma once
// The conversion the Obsmill conversion harnesses run: the input's first byte chooses the source
// format, the RINEX version, the interval and the systems; the rest is the recording.

#include "obsmill/ConversionRequest.h"
#include "platform/ManualClock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The time the headers of every fuzzed conversion print, so that a run repeats.
inline const platform::ManualClock kFuzzClock(std::chrono::system_clock::from_time_t(1700000000));

inline ConversionRequest ChosenConversion(uint8_t choice, const std::string& source,
                                          const std::string& folder) {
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
  ConversionRequest request;
  request.sourcePath = source;
  request.saveFolder = folder;
  request.stationName = "fuzz";
  request.sourceFormat = kFormats[choice & 7];
  request.rinexVersion = (choice & 8) ? 2.10 : 3.02;
  request.interval = kIntervals[(choice >> 4) & 3];
  request.positionList = (choice & 0x40) != 0;
  request.glonass = request.bds = request.galileo = (choice & 0x80) == 0;
  request.startWeek = 2280;
  request.startSeconds = 345600.0;
  return request;
}
