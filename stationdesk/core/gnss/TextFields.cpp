/*
 * Cuts text into trimmed pieces and fields without copying: the trimmers and splitters return
 * views into the caller's text, which must outlive them.
 */
#include "stationdesk/core/gnss/TextFields.h"

namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::string_view TrimAny(std::string_view text, std::string_view set) {
  const size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) {
    return {};
  }
  // A first character outside the set was found, so a last one exists too and needs no check: "
  // ab " gives first 2, last 3, length 2.
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string_view TrimEndAny(std::string_view text, std::string_view set) {
  const size_t last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text) {
  return TrimAny(text, kBlanks);
}

std::vector<std::string_view> AsciiLogBodyFields(std::string_view line) {
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return {};
  return SplitFields(line.substr(semicolon + 1), ',');
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      // The piece after the last separator is kept even when empty, so "a," gives "a" and "".
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = text.find_first_not_of(kBlanks);
  while (start != std::string_view::npos) {
    const size_t end = text.find_first_of(kBlanks, start);
    // At the last word end is npos, which as a length takes all that is left.
    words.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    start = text.find_first_not_of(kBlanks, end == std::string_view::npos ? text.size() : end);
  }
  return words;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return true;
    }
  }
  return false;
}
