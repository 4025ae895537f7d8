// Phototagger's picture metadata reader over a whole file: the JPEG sections, the Exif
// directories and the GPS tags, every offset and count taken from the file.

#include "phototagger/CExifReader.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  ExifInfo info;
  CExifReader reader(&info);
  reader.DecodeExif(file);
  return 0;
}
