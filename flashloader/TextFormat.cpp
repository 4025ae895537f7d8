/*
 * Formats printf-style text in two passes, one to measure it and one to write it.
 */
#include "flashloader/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace flashloader {

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call uses up its va_list, so it gets the copy and args stays fresh for the
    // second call.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace flashloader
