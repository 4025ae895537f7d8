#pragma once
// What a conversion tells the RINEX writers.

#include "obsmill/SourceFormat.h"

#include <array>
#include <ctime>
#include <string>

struct RinexOptions {
  int lastWeek = -1;
  double lastTime = -1.0;
  double interval = 0.0;  // detected interval S
  double version = 3.02;
  std::string programName = "Zelmor";
  std::string runBy = "Zelmor";
  std::string markerName = "    ";
  std::string markerNumber = "    ";
  std::string observer = "Zelmor";
  std::string agency = "Zelmor";
  std::string receiverNumber;
  std::string receiverType;
  std::string receiverVersion;
  std::string antennaNumber;
  std::string antennaType = "ADVNULLANTENNA";
  std::string radome = "NONE";
  std::array<double, 3> approxPosition{};
  std::array<double, 3> antennaDelta{};  // H, E, N
  SourceFormat sourceFormat = SourceFormat::kKr260;
  bool gps = true;
  bool glonass = true;
  bool bds = true;
  bool galileo = true;
  // UTC time printed in the PGM / RUN BY / DATE lines; taken from the PC clock by the driver.
  std::time_t programTime = 0;

  bool IsVersion3() const { return version > 3.0; }
  // A satellite's system is written only while its box is on; QZSS follows GPS.
  bool SystemOn(int systemBit) const;
};

// Defaults of a conversion.
RinexOptions InitRinexOptions();
