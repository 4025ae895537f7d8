#pragma once
// The one text splitter and trimmer of the suite, for the fields of receiver replies, sentences,
// settings and typed values.

#include <string_view>
#include <vector>

inline constexpr std::string_view kBlanksAndLineEnds = " \t\r\n";
// What the C library counts as white space.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Blanks and tabs cut from both ends.
std::string_view TrimBlanks(std::string_view text);
// Every character of the set cut from both ends, or from the end only.
std::string_view TrimAny(std::string_view text, std::string_view set);
std::string_view TrimEndAny(std::string_view text, std::string_view set);

// The fields between the separators, empty ones kept: "a,,b" gives "a", "" and "b"; an empty
// text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);
// The body fields of a receiver ASCII log ("#NAMEA,header;body*crc"): after the first ';', split
// at ','; the last keeps the '*' and CRC that end the log, which tells a reader it is the last.
// None for a line without a ';'.
std::vector<std::string_view> AsciiLogBodyFields(std::string_view line);
// The runs of characters between runs of blanks and tabs; no empty fields.
std::vector<std::string_view> SplitWords(std::string_view text);

// True when the text holds a carriage return, a line feed or another control character, which
// would end the command it goes into early.
bool HasControlCharacter(std::string_view text);
