#pragma once
// Small text helpers every program shares: printf into std::string, hexadecimal digits and
// comparisons without case.

#include <string>
#include <string_view>

namespace platform {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0..15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 for anything else.
int HexDigitValue(char c);

// ASCII letters compared without case; the receiver's texts and our settings are ASCII.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
std::string ToLower(std::string_view text);

}  // namespace platform
