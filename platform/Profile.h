#pragma once
// The private-profile functions the programs were written against, over an INI file: the settings
// file and win.ini are read and written key by key through these, with the same results.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Sections and keys match without regard to case; the first of duplicate sections or keys wins.
// Blanks around keys and values are dropped, and one pair of matching quotes (' or ") around a
// value. Lines whose first visible character is ';' are comments. The result is cut to
// bufferLength - 1 characters, as the fixed buffers of the callers were; a missing file, section
// or key gives the default (without its trailing blanks), cut the same way.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferLength,
                                    const std::string& path);

// The leading decimal integer of the value ("12abc" is 12, "abc" is 0); the default when the key
// is missing or its value empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& path);

// Sets one key and leaves every other byte of the file as it was. A missing file, section or key
// is added (new lines take the file's own line ending). The file is replaced by renaming a
// finished temporary file, so a failed write leaves the old file whole. False on failure and for
// texts that would break the file's syntax (a line break anywhere, '=' in the key, ']' in the
// section name).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

// Every key of the first matching section once, in file order, with the value that
// GetPrivateProfileString would give (not cut). Empty for a missing file or section.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::string& path);

}  // namespace platform
