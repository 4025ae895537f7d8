#include "flashloader/UpdateSettings.h"

#include <gtest/gtest.h>

using namespace flashloader;

TEST(CommandLine, PortAndBaudAsStationdeskGivesThem) {
  struct Case {
    std::vector<std::string> arguments;
    bool hasText;
    std::string port;
    int firstScanIndex;
  };
  const Case cases[] = {
      {{"COM7", "460800"}, true, "COM7", 2},
      {{"/dev/ttyUSB0", "38400", "extra"}, true, "/dev/ttyUSB0", 4},
      {{"COM7", "57600"}, true, "COM7", 0},
      {{"COM7", "fast"}, true, "COM7", 0},
      {{"COM7"}, true, "COM7", 0},
      {{}, false, "", 0},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.hasText, c.hasText);
    EXPECT_EQ(line.portText, c.port);
    EXPECT_EQ(line.firstScanIndex, c.firstScanIndex);
  }
}

TEST(PortName, ComNamesAreNormalisedAndDevicePathsKept) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"com12", "COM12"},           {"COM3", "COM3"},          {"Com007", "COM7"},
      {"/dev/pts/4", "/dev/pts/4"}, {"ttyUSB0", std::nullopt}, {"CO", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NormalisePortName(text), expected) << text;
}
