#pragma once
// printf-style text into std::string and hexadecimal digits: the one copy every program uses.

#include <string>

namespace platform {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0..15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 for anything else.
int HexDigitValue(char c);

}  // namespace platform
