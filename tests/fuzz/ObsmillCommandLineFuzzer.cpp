// Obsmill's command line as the other programs give it: each line of the input is one argument
// (the program name first), and the STXID value is the last line when the input holds eight.
// An accepted line names paths of at most 255 characters and a position on the globe, and
// every output file it names lies in the save folder, whatever the source's name and STXID.

#include "obsmill/CommandLine.h"
#include "obsmill/OutputNames.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = fuzz::Lines(fuzz::Text(data, size));
  std::vector<std::string> args(lines.begin(), lines.end());
  std::optional<std::string> stxid;
  if (args.size() >= 8) {
    stxid = args.back();
    args.pop_back();
  }
  std::ostringstream err;
  const std::optional<ConversionRequest> request = ReadCommandLine(
      args, [&](const char*) { return stxid; }, err);
  fuzz::Check(request.has_value() == err.str().empty(), "a refused line says why");
  if (!request) return 0;
  fuzz::Check(request->sourcePath.size() <= 255 && request->saveFolder.size() <= 255,
              "an accepted path has at most 255 characters");
  if (request->position)
    fuzz::Check(std::fabs(request->position->latitude) <= M_PI / 2 &&
                    std::fabs(request->position->longitude) <= M_PI &&
                    std::isfinite(request->position->height),
                "an accepted position lies on the globe");
  OutputNames names("/save", request->stationName, request->stxid);
  names.SetYear(2024);
  const std::filesystem::path path = names.PathFor("o");
  fuzz::Check(path.parent_path() == "/save" && path.filename() != ".." && path.filename() != ".",
              "an output file lies in the save folder");
  return 0;
}
