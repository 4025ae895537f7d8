#include "obsmill/TextFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

double ClampToFixed14(double value) {
  if (!std::isfinite(value)) return 0.0;
  constexpr double kHigh = 999999999.9999;
  constexpr double kLow = -99999999.9999;
  return value > kHigh ? kHigh : value < kLow ? kLow : value;
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The integer nearest value * 10^decimals as printf rounds it: the exact decimal value, ties to
// even. Below 2^52 the product's fraction is exact and only a fraction of exactly one half can
// hide which side the exact product lies on; its rounding error (fma) tells.
long long RoundedTicks(double value, double scale) {
  const double scaled = value * scale;
  const auto whole = static_cast<long long>(scaled);  // toward zero
  const double fraction = scaled - static_cast<double>(whole);
  const long long away = fraction < 0 ? whole - 1 : whole + 1;
  const double distance = std::fabs(fraction);
  if (distance < 0.5) return whole;
  if (distance > 0.5) return away;
  const double error = std::fma(value, scale, -scaled);
  if (error == 0.0) return whole % 2 == 0 ? whole : away;
  return (error > 0) == (fraction > 0) ? away : whole;
}

constexpr double kScale[8] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
constexpr int kWidestIntegerRoute = 40;

// Writes the two digits of a value below 100 before p.
char* PutTwoDigits(char* p, uint32_t value) {
  const char* pair = kDigitPairs + 2 * value;
  *--p = pair[1];
  *--p = pair[0];
  return p;
}

// The whole part's digits before p, at least one.
char* PutWholeDigits(char* p, uint64_t whole) {
  while (whole > UINT32_MAX) {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  auto small = static_cast<uint32_t>(whole);
  while (small >= 100) {
    p = PutTwoDigits(p, small % 100);
    small /= 100;
  }
  if (small >= 10) return PutTwoDigits(p, small);
  *--p = static_cast<char>('0' + small);
  return p;
}

// The digits of magnitude ticks of 10^-Decimals before p: a constant divisor is a multiply,
// where a divisor from a table would be a division per field.
template <int Decimals>
char* PutFixedDigits(char* p, uint64_t magnitude) {
  constexpr uint32_t kTicksPerUnit = [] {
    uint32_t ticks = 1;
    for (int i = 0; i < Decimals; ++i) ticks *= 10;
    return ticks;
  }();
  auto fraction = static_cast<uint32_t>(magnitude % kTicksPerUnit);
  int left = Decimals;
  for (; left >= 2; left -= 2) {
    p = PutTwoDigits(p, fraction % 100);
    fraction /= 100;
  }
  if (left == 1) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  return PutWholeDigits(p, magnitude / kTicksPerUnit);
}

using FixedDigitWriter = char* (*)(char*, uint64_t);
constexpr FixedDigitWriter kFixedDigitWriters[8] = {
    nullptr,           PutFixedDigits<1>, PutFixedDigits<2>, PutFixedDigits<3>,
    PutFixedDigits<4>, PutFixedDigits<5>, PutFixedDigits<6>, PutFixedDigits<7>};

}  // namespace

char* PutFixedBefore(char* end, double value, int decimals) {
  // Well inside 2^52 the integer route rounds exactly as printf does; anything else is left to
  // printf.
  if (decimals < 1 || decimals > 7 || !(std::fabs(value * kScale[decimals]) < 1e15)) return nullptr;
  const long long ticks = RoundedTicks(value, kScale[decimals]);
  const bool negative = ticks < 0 || (ticks == 0 && std::signbit(value));
  const uint64_t magnitude = static_cast<uint64_t>(ticks < 0 ? -ticks : ticks);
  char* p = kFixedDigitWriters[decimals](end, magnitude);
  if (negative) *--p = '-';
  return p;
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  char text[64];
  char* end = text + sizeof text;
  char* p = width <= kWidestIntegerRoute ? PutFixedBefore(end, value, decimals) : nullptr;
  if (!p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    out += buffer;
    return;
  }
  while (end - p < width) *--p = ' ';
  out.append(p, static_cast<size_t>(end - p));
}

std::string PrintableAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '_';
  }
  return out;
}
