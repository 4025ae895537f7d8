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

}  // namespace

void AppendFixed(std::string& out, double value, int width, int decimals) {
  constexpr double kScale[8] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
  const bool tableDecimals = decimals >= 1 && decimals <= 7;
  // Well inside 2^52 the integer route rounds exactly as printf does; anything else goes
  // through printf.
  if (!tableDecimals || !(std::fabs(value * kScale[tableDecimals ? decimals : 0]) < 1e15) ||
      width > 40) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    out += buffer;
    return;
  }
  constexpr uint32_t kTicksPerUnit[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const long long ticks = RoundedTicks(value, kScale[decimals]);
  const bool negative = ticks < 0 || (ticks == 0 && std::signbit(value));
  const uint64_t magnitude = static_cast<uint64_t>(ticks < 0 ? -ticks : ticks);
  // Digits from the right; 32-bit steps wherever the part fits, which is nearly always.
  uint64_t whole = magnitude / kTicksPerUnit[decimals];
  uint32_t fraction = static_cast<uint32_t>(magnitude % kTicksPerUnit[decimals]);
  char text[64];
  char* end = text + sizeof text;
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--p = '.';
  while (whole > UINT32_MAX) {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  auto small = static_cast<uint32_t>(whole);
  while (small >= 100) {
    const char* pair = kDigitPairs + 2 * (small % 100);
    *--p = pair[1];
    *--p = pair[0];
    small /= 100;
  }
  if (small >= 10) {
    *--p = kDigitPairs[2 * small + 1];
    *--p = kDigitPairs[2 * small];
  } else {
    *--p = static_cast<char>('0' + small);
  }
  if (negative) *--p = '-';
  const long length = end - p;
  if (width > length) out.append(static_cast<size_t>(width - length), ' ');
  out.append(p, static_cast<size_t>(length));
}

std::string PrintableAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '_';
  }
  return out;
}
