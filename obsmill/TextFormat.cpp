#include "obsmill/TextFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

double ClampToFixed14(double value) {
  if (!std::isfinite(value)) return 0.0;
  constexpr double kHigh = 999999999.9999;
  constexpr double kLow = -99999999.9999;
  return value > kHigh ? kHigh : value < kLow ? kLow : value;
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  constexpr double kScale[8] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
  const bool tableDecimals = decimals >= 1 && decimals <= 7;
  const double scaled = tableDecimals ? value * kScale[decimals] : 0.0;
  // Far from a rounding tie and well inside 64 bits the integer route rounds as printf does;
  // anything else goes through printf.
  const double nearest = std::nearbyint(scaled);
  if (!tableDecimals || !(std::fabs(scaled) < 1e15) ||
      std::fabs(std::fabs(scaled - nearest) - 0.5) < 1e-3) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    out += buffer;
    return;
  }
  long long ticks = std::llround(scaled);
  const bool negative = ticks < 0 || (ticks == 0 && std::signbit(value));
  if (ticks < 0) ticks = -ticks;
  char digits[32];
  int n = 0;
  for (int i = 0; i < decimals; ++i) {
    digits[n++] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  }
  digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks > 0);
  if (negative) digits[n++] = '-';
  for (int pad = width - n; pad > 0; --pad) out += ' ';
  while (n > 0) out += digits[--n];
}

std::string PrintableAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '_';
  }
  return out;
}
