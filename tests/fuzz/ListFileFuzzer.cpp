// The list file the chain writes for the RTK post-processor, read back by the post-processor's
// own reader. The input is the paths (rover, base, three navigation files, track, result), the
// five option texts and the base position's three numbers, apart at NUL bytes. A list the chain
// writes reads back as written: the same files in their roles and order, the same options, and
// the base position to the eight decimals written.

#include "phototagger/ListFile.h"
#include "phototagger/RtkAdapter.h"
#include "platform/TextFormat.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Parts(std::string_view text, size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const size_t end = text.find('\0');
    if (end == std::string_view::npos) break;
    parts.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  parts.emplace_back(text);
  parts.resize(count);
  return parts;
}

// The reader tells the track and the result from the navigation files by their endings, and
// the chain names them so.
bool NamedAsTheChainDoes(const ListFileContents& list) {
  const auto looksLikeOutput = [](const std::string& path) {
    return platform::EndsWithNoCase(path, ".nmea") || platform::EndsWithNoCase(path, ".ppk");
  };
  return !list.roverObservation.empty() && !list.baseObservation.empty() &&
         !looksLikeOutput(list.navigationN) && !looksLikeOutput(list.navigationG) &&
         !looksLikeOutput(list.navigationC) && platform::EndsWithNoCase(list.trackPath, ".nmea") &&
         platform::EndsWithNoCase(list.resultPath, ".ppk");
}

// Option texts come from win.ini lines: no line break, no blanks around them.
bool IsOptionText(const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) return false;
  return text.empty() ||
         (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

bool Near(double written, double read) {
  return std::fabs(written - read) <= 1e-8 * std::fmax(1.0, std::fabs(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = Parts(fuzz::Text(data, size), 15);
  ListFileContents list;
  list.roverObservation = parts[0];
  list.baseObservation = parts[1];
  list.navigationN = parts[2];
  list.navigationG = parts[3];
  list.navigationC = parts[4];
  list.trackPath = parts[5];
  list.resultPath = parts[6];
  list.options = {parts[7], parts[8], parts[9], parts[10], parts[11]};
  if (!parts[12].empty()) {
    list.basePosition = BasePosition{std::strtod(parts[12].c_str(), nullptr),
                                     std::strtod(parts[13].c_str(), nullptr),
                                     std::strtod(parts[14].c_str(), nullptr)};
  }
  const std::optional<std::string> text = FormatListFile(list);
  if (!text || !NamedAsTheChainDoes(list)) return 0;
  const std::array<const std::string*, 5> options = {&list.options.navsys, &list.options.nf,
                                                     &list.options.modear, &list.options.glomodear,
                                                     &list.options.bdsdear};
  for (const std::string* option : options)
    if (!IsOptionText(*option)) return 0;

  std::istringstream in(*text);
  const std::optional<AdapterList> read = ReadAdapterList(in);
  fuzz::Check(read.has_value(), "a written list file reads back");
  std::vector<std::string> navigation;
  for (const std::string& path : {list.navigationN, list.navigationG, list.navigationC})
    if (!path.empty()) navigation.push_back(path);
  fuzz::Check(read->rover == list.roverObservation && read->base == list.baseObservation &&
                  read->navigation == navigation && read->trackPath == list.trackPath &&
                  read->resultPath == list.resultPath,
              "every file of a list file reads back in its role");
  constexpr const char* kKeys[] = {"navsys", "nfreq", "gpsmodear", "glomodear", "bdsmodear"};
  for (size_t i = 0; i < options.size(); ++i) {
    const auto found = read->settings.find(kKeys[i]);
    fuzz::Check(found != read->settings.end() && found->second == *options[i],
                "every option of a list file reads back as written");
  }
  const BasePosition* written = list.basePosition ? &*list.basePosition : nullptr;
  const bool finite = written && std::isfinite(written->latitude) &&
                      std::isfinite(written->longitude) && std::isfinite(written->height);
  if (finite) {
    fuzz::Check(read->basePosition && Near(written->latitude, read->basePosition->latitude) &&
                    Near(written->longitude, read->basePosition->longitude) &&
                    Near(written->height, read->basePosition->height),
                "a base position reads back as written");
  }
  return 0;
}
