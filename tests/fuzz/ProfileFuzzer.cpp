// The settings reader over a whole INI file: lookups by section and key, the section listing,
// and one key written back, which must then read as written while the other keys keep their
// values. The first line of the input names the section and key looked up and written.

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fstream>
#include <string>

namespace {

// The library drops these around section and key names before it compares them.
std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\v\f");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\v\f") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return 0;
  const std::string_view names = text.substr(0, end);
  const size_t split = names.find('/');
  const std::string_view section = names.substr(0, split);
  const std::string_view key = split == std::string_view::npos ? "key" : names.substr(split + 1);
  text.remove_prefix(end + 1);

  TempFolder folder;
  const std::string path = folder / "zelmor.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  platform::GetPrivateProfileString(section, key, "default", 256, path);
  platform::GetPrivateProfileInt(section, key, 7, path);
  const auto before = platform::GetPrivateProfileSection(section, path);
  const std::string value = "written value";
  if (!platform::WritePrivateProfileString(section, key, value, path)) return 0;
  fuzz::Check(platform::GetPrivateProfileString(section, key, "", 4096, path) == value,
              "a written key reads back as written");
  for (const auto& [otherKey, otherValue] : before) {
    if (platform::EqualsNoCase(otherKey, TrimBlanks(key))) continue;
    fuzz::Check(
        platform::GetPrivateProfileString(section, otherKey, "", 1 << 20, path) == otherValue,
        "writing one key leaves the other keys of its section as they were");
  }
  return 0;
}
