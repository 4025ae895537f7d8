#include "obsmill/RinexOptions.h"

#include "obsmill/ObsTypes.h"

bool RinexOptions::SystemOn(int systemBit) const {
  switch (systemBit) {
    case kSysGps:
    case kSysQzss:
      return gps;
    case kSysGlonass:
      return glonass;
    case kSysBds:
      return bds;
    case kSysGalileo:
      return galileo;
    default:
      return false;
  }
}

RinexOptions InitRinexOptions() {
  return RinexOptions{};
}
