#pragma once
// Reads a RINEX observation file (version 2 or 3) for its event marks: the header, then one
// epoch per call. Observation records are passed over, not decoded.

#include <istream>
#include <string>
#include <string_view>

#include "epochfit/RinexRecords.h"

class CPowerRinex {
 public:
  enum EpochResult { kEndOfFile = 0, kOtherEpoch = 1, kEventMark = 5 };

  virtual ~CPowerRinex() = default;

  // 1 when the header's end was reached, 0 at end of file before it.
  int ReadHeader(std::istream& file, RinexObsHeader& header);
  // kEndOfFile, kEventMark (markNumber set from its "Manual Event" record) or kOtherEpoch.
  int ReadEpoch(std::istream& file, RinexObsHeader header, RinexObsEpoch& epoch, int& markNumber);

  // The fixed-width field of length characters at column start (0-based), clipped to the line.
  static std::string SubString(std::string_view line, size_t start, size_t length);
  static void ClearEpoch(RinexObsEpoch& epoch);

 private:
  int ReadEpochV2(std::istream& file, RinexObsEpoch& epoch, int& markNumber);
  int ReadEpochV3(std::istream& file, RinexObsEpoch& epoch, int& markNumber);
  void ReadSpecialRecords(std::istream& file, char version, int count, int& markNumber);
};
