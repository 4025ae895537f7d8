// Phototagger's reading of Epochfit's mark results, the one text file it takes from another
// program, into the event-mark list.

#include "phototagger/PpkResults.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  ReadPpkResults(file);
  return 0;
}
