#include "stationdesk/core/download/PartialFileName.h"

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr size_t kExtensionLimit = 8;

// The name's extension with its point, when it has a short one.
std::string ExtensionOf(const std::string& name) {
  size_t point = name.rfind('.');
  if (point == std::string::npos || point == 0 || name.size() - point > kExtensionLimit) return {};
  return name.substr(point);
}

}  // namespace

std::string PartialFileName(const std::string& localName, uint32_t bytesHeld) {
  const std::string count = "." + std::to_string(bytesHeld);
  if (localName.size() + count.size() <= kFileNameLimit) return localName + count;
  const std::string extension = ExtensionOf(localName);
  const std::string mark = platform::Format("~%08X", Crc32(localName));
  const std::string stem = localName.substr(0, localName.size() - extension.size());
  size_t room = kFileNameLimit - mark.size() - extension.size() - count.size();
  return stem.substr(0, platform::Utf8Boundary(stem, room)) + mark + extension + count;
}
