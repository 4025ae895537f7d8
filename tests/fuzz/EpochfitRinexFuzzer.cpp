// Epochfit's RINEX observation reader over a whole file: the header, then every epoch.

#include "epochfit/CPowerRinex.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  CPowerRinex reader;
  RinexObsHeader header;
  if (reader.ReadHeader(file, header) != 1) return 0;
  RinexObsEpoch epoch;
  int markNumber = 0;
  while (reader.ReadEpoch(file, header, epoch, markNumber) != CPowerRinex::kEndOfFile) {
  }
  return 0;
}
