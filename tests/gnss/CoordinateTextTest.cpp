#include "stationdesk/core/gnss/CoordinateText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Dms(const char* degrees, const char* minutes, const char* seconds) {
  return std::string(degrees) + "\xC2\xB0" + minutes + "\xE2\x80\x99" + seconds + "\"";
}

// Seconds that print as 60.00000 carry into the minutes, and 60 minutes into the degrees.
TEST(CoordinateText, DmsTextCarriesTheRounding) {
  const struct {
    double degrees;
    std::string text;
  } cases[] = {
      {1.0 - 1e-9, Dms("1", "0", "0.00000")},    {-(1.0 - 1e-9), Dms("-1", "0", "0.00000")},
      {22.5 - 1e-9, Dms("22", "30", "0.00000")}, {10.0 - 1e-9, Dms("10", "0", "0.00000")},
      {0.999997, Dms("0", "59", "59.98920")},    {22.5, Dms("22", "30", "0.00000")},
  };
  for (const auto& c : cases) EXPECT_EQ(DegreesToDmsText(c.degrees), c.text) << c.degrees;
}

}  // namespace
