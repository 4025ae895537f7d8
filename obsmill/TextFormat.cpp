#include "obsmill/TextFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return {};
    if (static_cast<size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<size_t>(length));
    std::string out(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(length));
    return out;
}

double ClampToFixed14(double value)
{
    if (!std::isfinite(value)) return 0.0;
    constexpr double kHigh = 999999999.9999;
    constexpr double kLow = -99999999.9999;
    return value > kHigh ? kHigh : value < kLow ? kLow : value;
}
