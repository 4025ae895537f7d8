// Epochfit's batch list file: the three quoted assignments it must name.

#include "epochfit/EpochfitBatch.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream list(std::string(reinterpret_cast<const char*>(data), size));
  const ListFileAssignments assignments = ReadListFile(list);
  for (const std::string* path :
       {&assignments.rinexPath, &assignments.ggaPath, &assignments.outputPath}) {
    fuzz::Check(path->size() <= kMaxListLineLength,
                "a path from the list is never longer than a list line");
  }
  return 0;
}
