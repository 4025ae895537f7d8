#pragma once
// Output file names: save folder, station name (with "_" and the STXID value), ".", the year
// digits once the week is known, and a kind suffix.

#include <string>

// A name part that comes from outside (the STXID value, a station name): path separators, "..",
// control and reserved characters become '_', so the name stays inside its folder.
std::string SafeNameComponent(const std::string& text);

// The part of a source path between its last separator ("/" or "\") and the last "." after it.
std::string StationNameFromPath(const std::string& path);

class OutputNames {
 public:
  OutputNames(std::string saveFolder, const std::string& stationName, const std::string& stxid);

  // The two digits of the year ("09" for 2009).
  void SetYear(int year);

  std::string PathFor(const std::string& suffix) const;
  std::string SecondAntennaPath() const;

 private:
  std::string folder_;
  std::string station_;
  std::string yearDigits_;
};
