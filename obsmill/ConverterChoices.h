#pragma once
// The converter dialog's rules that need no window: what a chosen file sets, the interval and
// version lists, the start-time texts, and the batch template.

#include "obsmill/SourceFormat.h"

#include <optional>
#include <string>

struct SourceChoice {
  bool isBatch = false;
  std::string savePath;
  std::string stationName;
  std::string markerNumber;
  // From the frames the file holds (UBX, RTCM 3) or, for a receiver log, from the extension
  // that names its model; none leaves the list's choice.
  std::optional<SourceFormat> sourceFormat;
};

// A batch file is one whose extension is ".ini" (any case); other files give their folder,
// station name, marker number (between the first and last "_") and source format.
SourceChoice ChooseSource(const std::string& path);

// Entries of the interval list and the seconds each stands for ("as recorded": 0).
inline constexpr int kIntervalChoiceCount = 10;
const char* IntervalChoiceText(int index);
std::optional<double> IntervalChoiceSeconds(int index);  // none without a selection (automatic)

// The start-time dialog's texts: "yyyy/mm/dd" and "hh:mm:ss" to GPS week and seconds of week.
// False unless every field is a number in its range: a year from 1981 to 2100, a day the month
// has, seconds below 61.
bool ParseApproxStartTime(const std::string& date, const std::string& time, int& week,
                          double& seconds);

// The commented template of the batch file, byte for byte.
const char* BatchTemplateText();
inline constexpr const char* kBatchTemplateName = "ZelmorConfig.ini";
// Writes the template into the folder; false when it cannot be written.
bool WriteBatchTemplate(const std::string& folder);
