#include "obsmill/TextFormat.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
// hide which side the exact product lies on; its rounding error (fma) tells. The common case has
// no branch: a fraction's side is a coin toss that a branch would guess wrong half the time.
inline long long RoundedTicks(double value, double scale) {
  // Added and taken away again, 1.5 * 2^52 rounds any value below 2^51 to a whole number, ties
  // to even.
  constexpr double kRoundingBias = 6755399441055744.0;
  const double scaled = value * scale;
  const double nearest = (scaled + kRoundingBias) - kRoundingBias;
  if (std::fabs(scaled - nearest) != 0.5) return static_cast<long long>(nearest);
  const double error = std::fma(value, scale, -scaled);
  if (error == 0.0) return static_cast<long long>(nearest);
  return static_cast<long long>(error > 0 ? scaled + 0.5 : scaled - 0.5);
}

// Writes the two digits of a value below 100 before p.
inline char* PutTwoDigits(char* p, uint32_t value) {
  const char* pair = kDigitPairs + 2 * value;
  *--p = pair[1];
  *--p = pair[0];
  return p;
}

constexpr uint64_t kEightDigitsLimit = 100000000;
constexpr uint64_t kAsciiZeros = 0x3030303030303030;
constexpr uint64_t kZeroToBlank = 0x1010101010101010;  // '0' less ' ' in every byte

// The eight decimal digits of n (below 10^8), one per byte, the first in the lowest byte: each
// step splits every lane of the word in two at once (4 + 4 digits, then 2 + 2, then 1 + 1), with
// a multiply by a reciprocal in place of a division.
inline uint64_t EightDigits(uint32_t n) {
  const uint64_t fours = n / 10000 | static_cast<uint64_t>(n % 10000) << 32;
  const uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
  const uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
  const uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
  return tens | (twos - tens * 10) << 8;
}

// The eight characters of a word in memory order, first byte first.
inline void PutWord(char* at, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
}

// n (below 10^8) before p, its leading zeros written as blanks; returns its first digit.
inline char* PutLeadingDigits(char* p, uint32_t n) {
  const uint64_t digits = EightDigits(n);
  const int leadingZeros = n == 0 ? 7 : std::countr_zero(digits) / 8;
  const uint64_t blanks = kZeroToBlank & ((uint64_t{1} << (8 * leadingZeros)) - 1);
  PutWord(p - 8, digits + kAsciiZeros - blanks);
  return p - 8 + leadingZeros;
}

// The whole part's digits before p (below 10^16), at least one; the characters up to eight or
// sixteen before p that are not digits become blanks.
inline char* PutWholeDigits(char* p, uint64_t whole) {
  if (whole >= kEightDigitsLimit) {
    PutWord(p - 8, EightDigits(static_cast<uint32_t>(whole % kEightDigitsLimit)) + kAsciiZeros);
    p -= 8;
    whole /= kEightDigitsLimit;
  }
  return PutLeadingDigits(p, static_cast<uint32_t>(whole));
}

// PutFixedBefore for one number of decimals: with a constant scale and divisor, each is a
// multiply where a table's would be a division per field.
template <int Decimals>
char* PutFixedWith(char* end, double value) {
  constexpr uint32_t kTicksPerUnit = [] {
    uint32_t ticks = 1;
    for (int i = 0; i < Decimals; ++i) ticks *= 10;
    return ticks;
  }();
  constexpr double kScale = kTicksPerUnit;
  // Well inside 2^52 the integer route rounds exactly as printf does; anything else is left to
  // printf.
  if (!(std::fabs(value * kScale) < 1e15)) return nullptr;
  const long long ticks = RoundedTicks(value, kScale);
  const bool negative = ticks < 0 || (ticks == 0 && std::signbit(value));
  const uint64_t magnitude = static_cast<uint64_t>(ticks < 0 ? -ticks : ticks);
  auto fraction = static_cast<uint32_t>(magnitude % kTicksPerUnit);
  char* p = end;
  int left = Decimals;
  for (; left >= 2; left -= 2) {
    p = PutTwoDigits(p, fraction % 100);
    fraction /= 100;
  }
  if (left == 1) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  p = PutWholeDigits(p, magnitude / kTicksPerUnit);
  // Without a branch, for the same reason as the rounding's: signs of Doppler values alternate.
  p[-1] = negative ? '-' : ' ';
  return p - (negative ? 1 : 0);
}

using FixedWriter = char* (*)(char*, double);
constexpr FixedWriter kFixedWriters[8] = {nullptr,         PutFixedWith<1>, PutFixedWith<2>,
                                          PutFixedWith<3>, PutFixedWith<4>, PutFixedWith<5>,
                                          PutFixedWith<6>, PutFixedWith<7>};

}  // namespace

char* PutFixedBefore(char* end, double value, int decimals) {
  if (decimals < 1 || decimals > 7) return nullptr;
  return kFixedWriters[decimals](end, value);
}

std::string PrintableAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '_';
  }
  return out;
}
