#include "stationdesk/core/download/DownloadStatus.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 5> kStatusTexts = {
    "OK", "FAILED", "TRYAGAIN", "Skip Opened/NotExsist File", "Downloading...",
};

}  // namespace

std::string_view DownloadStatusText(DownloadStatus status) {
  auto index = static_cast<size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : std::string_view();
}
