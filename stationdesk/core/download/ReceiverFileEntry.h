#pragma once
// One line of the receiver's file list, as the data thread posts it to the download window.

#include <cstdint>
#include <string>

struct ReceiverFileEntry {
  static constexpr size_t kMaxNameLength = 254;

  std::string name;
  // "%d %d:%02d": year x 10000 + month x 100 + day, hour, minute.
  std::string dateTime;
  uint32_t size = 0;
};
