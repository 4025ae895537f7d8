/*
 * Builds the text of the list file and checks beforehand that nothing in it would break its line
 * format. ListFilePathProblem gives a reason to show for a single path, while FormatListFile
 * checks all seven paths and the base position again and answers nullopt before any text is built.
 */
#include "phototagger/ListFile.h"

#include <cmath>

#include "platform/TextFormat.h"

namespace {

// Longer than the longest folder the chain adds to a path and the longest file name.
constexpr std::size_t kLineAllowance = 512;

bool IsOnTheGlobe(const BasePosition& position) {
  // A NaN or infinite angle fails its comparison with the limit, so only the height needs
  // isfinite.
  return std::isfinite(position.height) && std::fabs(position.latitude) <= 90 &&
         std::fabs(position.longitude) <= 180;
}

std::string QuotedLine(const std::string& path) {
  return "\"" + path + "\"\r\n";
}

}  // namespace

std::optional<std::string> ListFilePathProblem(const std::string& path) {
  if (path.find_first_of("\"\r\n") != std::string::npos)
    return "The path must not hold a double quote or a line break: " + path;
  if (path.size() > kMaxListedPathLength)
    return platform::Format("The path must not be longer than %zu characters: ",
                            kMaxListedPathLength) +
           path;
  return std::nullopt;
}

std::optional<std::string> FormatListFile(const ListFileContents& contents) {
  for (const std::string* path :
       {&contents.roverObservation, &contents.baseObservation, &contents.navigationN,
        &contents.navigationG, &contents.navigationC, &contents.trackPath, &contents.resultPath}) {
    if (path->find_first_of("\"\r\n") != std::string::npos ||
        path->size() > kMaxListedPathLength + kLineAllowance)
      return std::nullopt;
  }
  // A position off the globe or not finite would make a list the engine refuses.
  if (contents.basePosition && !IsOnTheGlobe(*contents.basePosition)) return std::nullopt;
  std::string text = QuotedLine(contents.roverObservation);
  // QuotedLine does not fit here, because the position has to follow the closing quote on the same
  // line.
  text += "\"" + contents.baseObservation + "\"";
  if (contents.basePosition) {
    text += platform::Format(" %.8f %.8f %.8f", contents.basePosition->latitude,
                             contents.basePosition->longitude, contents.basePosition->height);
  }
  text += "\r\n";
  for (const std::string* navigation :
       {&contents.navigationN, &contents.navigationG, &contents.navigationC}) {
    // An empty navigation path writes no line at all, so the lines after it move up.
    if (!navigation->empty()) text += QuotedLine(*navigation);
  }
  text += QuotedLine(contents.trackPath);
  text += QuotedLine(contents.resultPath);
  text += "[set]\r\n";
  text += "navsys=" + contents.options.navsys + "\r\n";
  text += "nfreq=" + contents.options.nf + "\r\n";
  text += "gpsmodear=" + contents.options.modear + "\r\n";
  text += "glomodear=" + contents.options.glomodear + "\r\n";
  text += "bdsmodear=" + contents.options.bdsdear + "\r\n";
  return text;
}
