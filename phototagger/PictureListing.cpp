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
constexpr const char* kNoCaptureTime = "No capture time";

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

bool StartsAsJpeg(std::istream& file) {
  char start[2] = {};
  const bool jpeg = file.read(start, 2) && start[0] == '\xFF' && start[1] == '\xD8';
  file.clear();
  file.seekg(0);
  return jpeg;
}

struct PictureReading {
  std::string captureTime;
  std::string problem;
};

// The capture time, our own reader's first, else the tool's; and why the file cannot take a
// mark. A JPEG whose header our reader cannot walk is broken when the tool says so too (a cut
// file): its writes would fail, and its time, when the tool found one, may be the only sound
// part of it. Without any capture time a picture has no place in the order the marks follow.
PictureReading ReadPicture(const std::string& name, std::istream& file, const PictureTagInfo* tag) {
  PictureReading reading;
  const std::string warning = tag ? tag->warning : std::string();
  const bool jpeg = StartsAsJpeg(file);
  if (platform::EndsWithNoCase(name, ".jpg") && !jpeg) {
    reading.problem = tag && !tag->fileType.empty() ? "Not a JPEG (" + tag->fileType + ")"
                                                    : std::string("Not a JPEG");
    return reading;
  }
  std::string readerError;
  if (jpeg) {
    ExifInfo info;
    CExifReader reader(&info);
    if (reader.DecodeExif(file)) {
      reading.captureTime = info.dateTime;
    } else {
      readerError = reader.LastError();
      if (!warning.empty()) reading.problem = warning;
    }
  }
  if (reading.captureTime.empty() && tag) reading.captureTime = tag->captureTime;
  if (reading.captureTime.empty() && reading.problem.empty()) {
    reading.problem = !warning.empty()       ? warning
                      : !readerError.empty() ? readerError
                                             : std::string(kNoCaptureTime);
  }
  return reading;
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
    PictureReading reading = ReadPicture(name, file, tag == tags.end() ? nullptr : &tag->second);
    item.CaptureTime = std::move(reading.captureTime);
    item.problem = std::move(reading.problem);
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(), ComparePictureItems);
  return items;
}
