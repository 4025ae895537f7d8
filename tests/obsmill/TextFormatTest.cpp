/*
 * Checks two number formatters: FormatRinexDouble against fixed texts, and PutFixedBefore against
 * snprintf over chosen, pseudo-random and near-tie values. In the second test one list of values
 * is built first and then run through several decimal counts.
 */
#include "obsmill/RinexNavWriter.h"
#include "obsmill/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

TEST(RinexNumbers, NineteenCharactersAlways) {
  // The width is a sign or blank, "0.", twelve digits and a four-character exponent. The last two
  // rows round up to a power of ten, so the mantissa must return to 0.1 and the exponent grow by
  // one.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234.5, " 0.123450000000E+04"},
      {-0.0000123, "-0.123000000000E-04"},
      {0.0, " 0.000000000000E+00"},
      {0.99999999999996, " 0.100000000000E+01"},
      {-999999999999.6, "-0.100000000000E+13"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRinexDouble(c.value), c.text) << c.value;
    EXPECT_EQ(FormatRinexDouble(c.value).size(), 19u);
  }
}

TEST(TextFormat, FixedFormatterAgreesWithPrintf) {
  std::vector<double> values = {0.0,
                                -0.0004,
                                0.0005,
                                0.0015,
                                2.5e-4,
                                123.4565,
                                -123.4565,
                                999999999.9994,
                                -99999999.9996,
                                21131353.977,
                                1e15,
                                -1e16,
                                0.125,
                                45.0};
  // A fixed seed gives the same values in every run; the unsigned product wraps by definition.
  uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper 53 bits divided by 2^53 give a value from 0 up to, but not including, 1.
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    values.push_back((unit - 0.5) * std::pow(10.0, static_cast<int>(seed % 12)));
  }
  // The receivers' fixed-point values (1/128 m, 1/256 cycle and Hz) fall on exact decimal ties
  // every 16th or 32nd step; next to a tie, one ulp decides.
  for (int k = -4096; k <= 4096; ++k) {
    for (double offset : {0.0, 21131353.0, -111046086.0, 123456789012.0}) {
      values.push_back(offset + k / 128.0);
      values.push_back(offset + k / 256.0);
      values.push_back(offset + k / 2048.0);
    }
    const double tie = k * 1e-3 + 5e-4;
    values.push_back(std::nextafter(tie, 1e300));
    values.push_back(std::nextafter(tie, -1e300));
  }
  // The text is written backwards from end, so its start is known only from the returned pointer.
  char field[kFixedRoom + 8];
  char* const end = field + sizeof field;
  for (double v : values) {
    for (int decimals : {1, 3, 4, 7}) {
      char* first = PutFixedBefore(end, v, decimals);
      if (!first) {
        // A refusal is accepted only for large scaled values: 123456789012 may be refused with 4
        // decimals (1.2e15) but not with 3 (1.2e14).
        EXPECT_GE(std::fabs(v) * std::pow(10.0, decimals), 1e15) << v << " is left to printf";
        continue;
      }
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      ASSERT_EQ(std::string(first, end), expected) << v;
    }
  }
  // 1.5 is small enough, so here it is the decimal count alone that is refused.
  for (int decimals : {0, 8}) EXPECT_EQ(PutFixedBefore(end, 1.5, decimals), nullptr) << decimals;
}

}  // namespace
