#pragma once
// What a conversion is asked to do and what it reports. The command line and the converter
// dialog fill a request; neither reaches into the conversion.

#include "obsmill/SourceFormat.h"
#include "stationdesk/core/gnss/GpsTime.h"

#include <optional>
#include <string>
#include <vector>

// A position on the ellipsoid, in radians and metres.
struct GeodeticPosition {
  double latitude = 0.0;
  double longitude = 0.0;
  double height = 0.0;
};

struct ConversionRequest {
  std::string sourcePath;
  std::string saveFolder;
  std::string stationName;
  std::string stxid;         // empty: none
  std::string markerNumber;  // empty: the header keeps its default
  bool gps = true;
  bool glonass = true;
  bool bds = true;
  bool galileo = true;
  bool positionList = false;
  double rinexVersion = 3.02;
  SourceFormat sourceFormat = SourceFormat::kKr260;
  std::optional<double> interval;  // none: automatic; 0: as recorded; else the chosen seconds
  // Command line only: a position that wins over the recording's.
  std::optional<GeodeticPosition> position;
  // RTCM 3 sources: approximate start time.
  std::optional<int> startWeek;
  std::optional<double> startSeconds;
  int rtcmBaseType =
      0;  // the start-time dialog's base type; the header names only what the stream does
};

struct ConversionResult {
  int code = 1;  // 0: the GPS week became known and at least one epoch was written
  bool cancelled = false;
  std::string message;  // why a run failed (the system's own texts where there is one)
  // What a finished run left out and why, one sentence each, for the user to read.
  std::vector<std::string> notes;
  int epochsWritten = 0;
  bool weekKnown = false;
  std::vector<std::string> files;  // outputs written, in order of creation

  // A run that failed may still have kept a navigation file.
  bool WroteAnything() const { return code == 0 || !files.empty(); }
};

// Reports the run's progress to a window; called from the converting thread.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  virtual void OnEpochsProcessed(int count) = 0;
  // The satellites of each epoch the observation file keeps, in order, as it goes out.
  virtual void OnEpochWritten(int /*satellites*/) {}
  // The share of the source read so far, 0 to 100, each time it grows.
  virtual void OnShareRead(int /*percent*/) {}
  // Asked once per frame: true stops the run there, its outputs removed.
  virtual bool CancelRequested() { return false; }
};

// The message of a run stopped by CancelRequested.
inline constexpr const char* kConversionCancelledText =
    "Conversion cancelled. Its unfinished output files were removed.";

// Leap seconds carried from one conversion to the next of a batch.
struct LeapSecondCarry {
  int value = kLatestLeapSeconds;
};
