/*
 * Tests for RINEX first, so that wins over a name containing ".nmea"; only then is the content
 * searched for GGA sentences. A file that cannot be opened for that search is Other.
 */
#include "epochfit/DroppedFile.h"

#include <fstream>

#include "epochfit/CMarkPositioner.h"
#include "epochfit/EpochfitBatch.h"

DroppedFileRole ClassifyDroppedFile(const std::string& path) {
  if (IsRinexObservationPath(path)) {
    return DroppedFileRole::Rinex;
  }
  if (path.find(".nmea") != std::string::npos) {
    return DroppedFileRole::Gga;
  }
  std::ifstream file(path, std::ios::binary);
  if (file.is_open() && CMarkPositioner::CheckGgaContent(file)) {
    return DroppedFileRole::Gga;
  }
  return DroppedFileRole::Other;
}
