#include "phototagger/PictureListing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "phototagger/CExifReader.h"
#include "platform/Paths.h"
#include "platform/TextFormat.h"

namespace {

// Raw sidecars (.xmp) are not pictures: listed, they would count twice against the marks.
constexpr const char* kPictureExtensions[] = {".jpg", ".cr2", ".tif", ".nef"};

struct FileTimes {
  std::time_t created = 0;
  std::time_t modified = 0;
};

// The birth time where the file system keeps one, else the last change.
FileTimes TimesOf(const std::string& path) {
  FileTimes times;
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &info) == 0) {
    times.modified = info.stx_mtime.tv_sec;
    times.created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
  }
  return times;
}

// A ".jpg" file is a JPEG picture when it begins with the start-of-image marker; the picture
// tool names what it is instead, when it could tell.
std::string JpegContentProblem(const std::string& name, std::istream& file,
                               const std::string& toolFileType) {
  if (!platform::EndsWithNoCase(name, ".jpg")) return {};
  char start[2] = {};
  const bool jpeg = file.read(start, 2) && start[0] == '\xFF' && start[1] == '\xD8';
  file.clear();
  file.seekg(0);
  if (jpeg) return {};
  if (toolFileType.empty()) return "Not a JPEG";
  return "Not a JPEG (" + toolFileType + ")";
}

// Our own reader's capture time, else the tool's.
std::string CaptureTimeOf(std::istream& file, PictureTagMap::const_iterator tag,
                          const PictureTagMap& tags) {
  ExifInfo info;
  CExifReader reader(&info);
  if (reader.DecodeExif(file) && !info.dateTime.empty()) return info.dateTime;
  return tag != tags.end() ? tag->second.captureTime : std::string();
}

}  // namespace

std::string FormatLocalFileTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return platform::Format("%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool ComparePictureItems(const PictureItem& a, const PictureItem& b) {
  const bool aTimed = !a.CaptureTime.empty();
  const bool bTimed = !b.CaptureTime.empty();
  if (aTimed != bTimed) return aTimed;
  if (aTimed && a.CaptureTime != b.CaptureTime) return a.CaptureTime < b.CaptureTime;
  return a.FileName < b.FileName;
}

bool IsPictureName(const std::string& name) {
  return std::any_of(
      std::begin(kPictureExtensions), std::end(kPictureExtensions),
      [&](const char* extension) { return platform::EndsWithNoCase(name, extension); });
}

std::vector<PictureItem> ListPictures(const std::string& folder, const PictureTagMap& tags,
                                      const std::vector<UnreadablePicture>& unreadable) {
  const auto isUnreadable = [&](const std::string& name) {
    return std::any_of(unreadable.begin(), unreadable.end(),
                       [&](const UnreadablePicture& picture) { return picture.name == name; });
  };
  std::vector<PictureItem> items;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || entry.is_directory(typeError) || !IsPictureName(name) ||
        isUnreadable(name))
      continue;
    const std::string path = platform::JoinPath(folder, name);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) continue;
    PictureItem item;
    item.FileName = name;
    const FileTimes times = TimesOf(path);
    item.CreateTime = FormatLocalFileTime(times.created);
    item.ModifyTime = FormatLocalFileTime(times.modified);
    const auto tag = tags.find(name);
    item.problem = JpegContentProblem(name, file, tag == tags.end() ? "" : tag->second.fileType);
    // A file that is no picture of its name gets no capture time: it pairs with no mark.
    if (item.problem.empty()) item.CaptureTime = CaptureTimeOf(file, tag, tags);
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(), ComparePictureItems);
  return items;
}
