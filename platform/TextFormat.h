#pragma once
// Small text helpers every program shares: printf into std::string, hexadecimal digits,
// checked numbers and comparisons without case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A count and its noun for the user to read: "1 message", "0 messages", "2 ephemerides".
std::string CountOf(int64_t count, std::string_view one, std::string_view many);

// 0..15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 for anything else.
int HexDigitValue(char c);

// The decimal integer the whole text is (digits after an optional '-'), when it lies within
// [low, high]; nothing for an empty text, any other character or a number out of range,
// however many digits it has.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t low, int64_t high);

// ASCII letters compared without case; the receiver's texts and our settings are ASCII.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
std::string ToLower(std::string_view text);

// The place at or before `at` where UTF-8 text may be cut: never before a continuation byte.
size_t Utf8Boundary(std::string_view text, size_t at);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// The code point at the front of UTF-8 text, taken off it. A byte that starts no well-formed
// sequence (a stray continuation byte, a sequence cut short, overlong, encoding a surrogate or
// beyond U+10FFFF) gives kReplacementCharacter and takes only that byte. Text must not be empty.
char32_t TakeCodePoint(std::string_view& text);

}  // namespace platform
