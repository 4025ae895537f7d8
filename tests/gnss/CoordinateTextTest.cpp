#include "stationdesk/core/gnss/CoordinateText.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Minutes that print as 60 carry into the degrees; the minutes keep two digits behind them.
TEST(CoordinateText, DdmmTextCarriesTheRounding) {
  const struct {
    double degrees;
    int decimals;
    std::string text;
  } cases[] = {
      {50.0 - 1e-8, 5, "5000.00000"},  {-(50.0 - 1e-8), 5, "-5000.00000"},
      {1.0 - 1e-9, 5, "100.00000"},    {std::nextafter(10.0, 0.0), 12, "1000.000000000000"},
      {49.999999, 5, "4959.99994"},    {12.05, 5, "1203.00000"},
      {-0.5, 5, "-30.00000"},          {0.999999999, 0, "100"},
      {22.5, 12, "2230.000000000000"}, {0.0, 3, "0.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DegreesToDdmmText(c.degrees, c.decimals), c.text) << c.degrees;
}

}  // namespace
