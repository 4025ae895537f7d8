#pragma once
// The lines of one output tab: kept up to the line limit, then emptied at once, so a tab never
// grows without bound and never trims line by line.

#include <cstddef>
#include <string>
#include <vector>

class OutputLineStore {
 public:
  explicit OutputLineStore(size_t limit) : limit_(limit) {}

  // True when this line brought the tab to its limit and the tab was emptied.
  bool Append(std::string line);
  void Clear() { lines_.clear(); }

  size_t Size() const { return lines_.size(); }
  size_t Limit() const { return limit_; }
  // A new limit counts from the next line; a limit of 0 is taken as 1.
  void SetLimit(size_t limit) { limit_ = limit > 0 ? limit : 1; }
  const std::string& Line(size_t index) const { return lines_[index]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Every line followed by "\r\n", for the clipboard.
  std::string AllText() const;

 private:
  size_t limit_;
  std::vector<std::string> lines_;
};
