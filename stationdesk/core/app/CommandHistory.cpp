#include "stationdesk/core/app/CommandHistory.h"

#include "stationdesk/core/gnss/TextFields.h"

namespace {

std::string Trimmed(const std::string& text) {
  return std::string(TrimAny(text, kBlanksAndLineEnds));
}

}  // namespace

void CommandHistory::Add(const std::string& line) {
  std::string entry = Trimmed(line);
  if (!entry.empty() && (entries_.empty() || entries_.back() != entry))
    entries_.push_back(std::move(entry));
  cursor_ = -1;
}

std::optional<std::string> CommandHistory::Up() {
  if (entries_.empty() || cursor_ == 0) return std::nullopt;
  cursor_ = cursor_ == -1 ? static_cast<int>(entries_.size()) - 1 : cursor_ - 1;
  return entries_[static_cast<size_t>(cursor_)];
}

std::optional<std::string> CommandHistory::Down() {
  int last = static_cast<int>(entries_.size()) - 1;
  if (entries_.empty() || cursor_ == -1 || cursor_ == last) return std::nullopt;
  ++cursor_;
  return entries_[static_cast<size_t>(cursor_)];
}
