#pragma once
// Receiver text is ASCII; any byte above 127 is read as Latin-1, so no byte is ever lost. Inside
// the program text is UTF-8.

#include <string>
#include <string_view>

std::string Latin1ToUtf8(std::string_view bytes);
// Characters outside Latin-1, and bytes that start no well-formed UTF-8 sequence, become '?'.
std::string Utf8ToLatin1(std::string_view text);

// The leading number of a reply or sentence field, as atof reads it (blanks and a '+' skipped);
// 0 when there is none or it is not finite.
double LeadingNumber(std::string_view field);
