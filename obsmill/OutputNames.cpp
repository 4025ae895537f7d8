#include "obsmill/OutputNames.h"

#include "obsmill/TextFormat.h"

#include <cstring>
#include <filesystem>

std::string SafeNameComponent(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) c = '_';
  }
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) {
    out.replace(at, 2, "__");
  }
  if (out == ".") out = "_";
  return out;
}

std::string StationNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

OutputNames::OutputNames(std::string saveFolder, const std::string& stationName,
                         const std::string& stxid)
    : folder_(std::move(saveFolder)), station_(SafeNameComponent(stationName)) {
  if (!stxid.empty()) {
    station_ += '_';
    station_ += SafeNameComponent(stxid);
  }
}

void OutputNames::SetYear(int year) {
  yearDigits_ = Format("%02d", year % 100);
}

std::string OutputNames::PathFor(const std::string& suffix) const {
  return (std::filesystem::path(folder_) / (station_ + "." + yearDigits_ + suffix)).string();
}

std::string OutputNames::SecondAntennaPath() const {
  return (std::filesystem::path(folder_) / (station_ + "_SecAntenna." + yearDigits_ + "o"))
      .string();
}
