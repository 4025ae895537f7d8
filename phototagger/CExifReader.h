#pragma once
// Reads the capture time and the GPS tags of one JPEG file: its sections up to the start of the
// scan, and in the Exif section the directories that hold DateTimeOriginal and the GPS tags.
// Every offset and count comes from the file, so every one is checked against the bytes present
// before it is used: a corrupt or crafted picture gives false, never a read outside its data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <set>
#include <string>

struct ExifGpsBlock {
  std::array<uint8_t, 4> version{};
  char latitudeRef = 0;   // 'N' or 'S'
  double latitude = 0;    // degrees; 0 and no reference when the tags hold no angle
  char longitudeRef = 0;  // 'E' or 'W'
  double longitude = 0;
  // The tag is there but holds no angle (minutes of 60, past the pole): said, never a place.
  bool latitudeUnreadable = false;
  bool longitudeUnreadable = false;
  uint8_t altitudeRef = 0;  // 0 above sea level, 1 below
  float altitude = 0;       // metres
};

struct ExifInfo {
  std::string dateTime;  // DateTimeOriginal, at most 19 characters (YYYY:MM:DD HH:MM:SS)
  int height = 0;
  int width = 0;
  bool isColor = false;
  bool exifOk = false;  // the Exif section was read without error
  int orientation = 0;
};

class CExifReader {
 public:
  // The caller's record, zeroed by the caller, or one of the reader's own.
  explicit CExifReader(ExifInfo* info = nullptr);

  // Reads the stream from its start; true when the walk reached the start of the image data.
  bool DecodeExif(std::istream& file);
  // The same for a file by its path; false when it cannot be opened.
  bool DecodeExifFile(const std::string& path);

  const ExifInfo& Info() const { return *info_; }
  const ExifGpsBlock& Gps() const { return gps_; }
  const std::string& LastError() const { return lastError_; }

 private:
  struct Segment;

  bool ReadSection(std::istream& file, uint8_t marker);
  bool ParseExif(const uint8_t* data, std::size_t length);
  bool WalkDirectory(const Segment& segment, std::size_t start, int depth, bool gps);
  void ReadGpsEntry(const Segment& segment, unsigned tag, unsigned format, std::size_t count,
                    std::size_t valueAt);
  bool Fail(const char* text);

  ExifInfo ownInfo_;
  ExifInfo* info_;
  ExifGpsBlock gps_;
  std::string lastError_;
  int sections_ = 0;
  std::set<std::size_t>* visited_ = nullptr;  // the directories of the Exif section being read
};
