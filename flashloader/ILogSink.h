#pragma once

#include <string_view>

namespace flashloader {

// Where the pages and the transfer thread write their log lines.
class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void WriteLine(std::string_view text) = 0;
};

}  // namespace flashloader
