#pragma once
// The picture list of a working folder: its pictures in capture-time order, the time from our
// own reader when it has one, else from the picture tool's scan.

#include <ctime>
#include <string>
#include <vector>

#include "phototagger/ExiftoolScan.h"

struct PictureItem {
  std::string FileName;
  std::string CreateTime;
  std::string ModifyTime;
  std::string CaptureTime;
  // Why the file cannot take a mark although its name says picture: a PNG named .jpg, a JPEG
  // broken inside its header, a picture without a capture time to place it among the others.
  // Empty for a picture that pairs. Such a file is listed unticked, with this reason.
  std::string problem;
};

// Local time as "%04d/%02d/%02d %02d:%02d:%02d".
std::string FormatLocalFileTime(std::time_t time);

// Pictures with a capture time first, by its text; then by file name.
bool ComparePictureItems(const PictureItem& a, const PictureItem& b);

// True for the names the listing takes: ".jpg", ".cr2", ".tif", ".nef" in any case.
bool IsPictureName(const std::string& name);

// unreadable: the pictures the tool could not read, left out of the list.
std::vector<PictureItem> ListPictures(const std::string& folder, const PictureTagMap& tags,
                                      const std::vector<UnreadablePicture>& unreadable = {});
