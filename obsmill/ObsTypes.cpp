#include "obsmill/ObsTypes.h"

#include <cstring>

namespace {

struct ObsCodeRow {
  const char* text;
  int frequencyIndex;
};

constexpr ObsCodeRow kObsCodes[] = {
    {"", 0},   {"1C", 1}, {"1P", 1}, {"1W", 1}, {"1Y", 1}, {"1M", 1}, {"1N", 1},
    {"1S", 1}, {"1L", 1}, {"1E", 1}, {"1A", 1}, {"1B", 1}, {"1X", 1}, {"1Z", 1},
    {"2C", 2}, {"2D", 2}, {"2S", 2}, {"2L", 2}, {"2X", 2}, {"2P", 2}, {"2W", 2},
    {"2Y", 2}, {"2M", 2}, {"2N", 2}, {"5I", 3}, {"5Q", 3}, {"5X", 3}, {"7I", 5},
    {"7Q", 5}, {"7X", 5}, {"6A", 4}, {"6B", 4}, {"6C", 4}, {"6X", 4}, {"6Z", 4},
    {"6S", 4}, {"6L", 4}, {"8I", 6}, {"8Q", 6}, {"8X", 6}, {"2I", 2}, {"2Q", 2},
    {"6I", 4}, {"6Q", 4}, {"3I", 3}, {"3Q", 3}, {"3X", 3}, {"1I", 1}, {"1Q", 1},
};
constexpr int kObsCodeCount = sizeof(kObsCodes) / sizeof(kObsCodes[0]);

}  // namespace

const char* ObsCodeText(int code) {
  return code > 0 && code < kObsCodeCount ? kObsCodes[code].text : "";
}

int ObsCodeFromText(const char* text, int& frequencyIndex) {
  frequencyIndex = 0;
  for (int code = 1; code < kObsCodeCount; ++code) {
    if (std::strcmp(kObsCodes[code].text, text) == 0) {
      frequencyIndex = kObsCodes[code].frequencyIndex;
      return code;
    }
  }
  return 0;
}
