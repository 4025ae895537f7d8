// Phototagger's picture metadata reader over a whole file: the JPEG sections, the Exif
// directories and the GPS tags, every offset and count taken from the file. The GPS angles it
// gives lie on the globe (an angle that is none has no hemisphere) and the height is finite.

#include "phototagger/CExifReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  ExifInfo info;
  CExifReader reader(&info);
  reader.DecodeExif(file);
  const ExifGpsBlock& gps = reader.Gps();
  fuzz::Check(gps.latitude >= 0 && gps.latitude <= 90 && gps.longitude >= 0 && gps.longitude <= 180,
              "a picture's GPS angles lie on the globe");
  fuzz::Check(std::isfinite(gps.altitude), "a picture's GPS height is a finite number");
  return 0;
}
