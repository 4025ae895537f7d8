#include "stationdesk/core/app/OutputLineStore.h"

bool OutputLineStore::Append(std::string line) {
  lines_.push_back(std::move(line));
  if (lines_.size() < limit_) return false;
  lines_.clear();
  return true;
}

std::string OutputLineStore::AllText() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\r\n");
  return text;
}
