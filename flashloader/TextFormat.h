#pragma once

#include <string>

namespace flashloader {

// printf-style formatting into a std::string, for the log and status texts.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace flashloader
