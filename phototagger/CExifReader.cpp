#include "phototagger/CExifReader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr int kMaxSections = 20;
constexpr int kMaxPadding = 6;
// IFD0, the Exif IFD and the interoperability IFD are three levels; a deeper link is a loop.
constexpr int kMaxDepth = 4;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kDateTimeLength = 19;
constexpr std::size_t kSofMinimum =
    6;  // after the two length bytes: precision, height, width, components

// Bytes per component of the formats 0 to 12.
constexpr unsigned kFormatSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

enum Tag : unsigned {
  kDateTimeOriginal = 0x9003,
  kOrientation = 0x0112,
  kExifIfd = 0x8769,
  kGpsIfd = 0x8825,
  kInteropIfd = 0xA005,
};

// A tag's value as a whole number in [low, high]; a file may store it in any numeric format,
// a float one included, so NaN, fractions and values out of range read as `fallback`.
int WholeNumberIn(double value, int low, int high, int fallback) {
  if (!(value >= low && value <= high) || std::floor(value) != value) return fallback;
  return static_cast<int>(value);
}

// Degrees, minutes and seconds as the GPS tags give them: each from 0, minutes and seconds
// below 60, the angle within its limit.
std::optional<double> GpsAngle(double degrees, double minutes, double seconds, double limit) {
  const auto part = [](double value, double below) { return value >= 0 && value < below; };
  if (!part(degrees, limit + 1) || !part(minutes, 60) || !part(seconds, 60)) return std::nullopt;
  const double angle = degrees + minutes / 60.0 + seconds / 3600.0;
  if (angle > limit) return std::nullopt;
  return angle;
}

bool IsFrameMarker(uint8_t marker) {
  return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
         (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

}  // namespace

// The TIFF data of the Exif section: every offset in it counts from its start and must stay
// below its length.
struct CExifReader::Segment {
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  bool motorola = false;

  bool Holds(std::size_t offset, std::size_t count) const {
    return offset <= length && count <= length - offset;
  }
  unsigned U16(std::size_t at) const {
    return motorola ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
  }
  uint32_t U32(std::size_t at) const {
    const uint32_t b0 = data[at], b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
    return motorola ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3
                    : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
  }
  // RATIONAL is two unsigned 32-bit numbers, SRATIONAL two signed ones.
  template <typename Part>
  static double Ratio(Part numerator, Part denominator) {
    return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
  }
  double Number(std::size_t at, unsigned format) const {
    switch (format) {
      case 1:
        return data[at];
      case 3:
        return U16(at);
      case 4:
        return U32(at);
      case 5:
        return Ratio(U32(at), U32(at + 4));
      case 10:
        return Ratio(static_cast<int32_t>(U32(at)), static_cast<int32_t>(U32(at + 4)));
      case 6:
        return static_cast<int8_t>(data[at]);
      case 8:
        return static_cast<int16_t>(U16(at));
      case 9:
        return static_cast<int32_t>(U32(at));
      case 11: {
        const uint32_t bits = U32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 12: {
        const uint64_t high = U32(motorola ? at : at + 4), low = U32(motorola ? at + 4 : at);
        const uint64_t bits = (high << 32) | low;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      default:
        return 0;
    }
  }
};

CExifReader::CExifReader(ExifInfo* info) : info_(info ? info : &ownInfo_) {}

bool CExifReader::Fail(const char* text) {
  lastError_ = text;
  return false;
}

bool CExifReader::DecodeExifFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return file.is_open() && DecodeExif(file);
}

bool CExifReader::DecodeExif(std::istream& file) {
  file.clear();
  file.seekg(0);
  if (file.get() != 0xFF || file.get() != 0xD8) return false;
  for (;;) {
    if (sections_ >= kMaxSections) return Fail("Too many sections in jpg file");
    int padding = 0;
    int byte = file.get();
    while (byte == 0xFF) {
      if (++padding > kMaxPadding) return Fail("too many padding unsigned chars");
      byte = file.get();
    }
    if (byte == EOF) return Fail("Premature end of file?");
    const auto marker = static_cast<uint8_t>(byte);
    const bool ended = marker == 0xDA;
    if (!ReadSection(file, marker)) return false;
    if (ended) return true;
    if (marker == 0xD9) return Fail("No image in jpeg!");
  }
}

bool CExifReader::ReadSection(std::istream& file, uint8_t marker) {
  const int high = file.get();
  const int low = file.get();
  if (high == EOF || low == EOF) return Fail("Premature end of file?");
  const std::size_t length = (static_cast<std::size_t>(high) << 8) | static_cast<std::size_t>(low);
  if (length < 2) return Fail("invalid marker");
  std::vector<uint8_t> data(length - 2);
  if (!data.empty() &&
      !file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
    return Fail("Premature end of file?");

  if (IsFrameMarker(marker)) {
    if (data.size() < kSofMinimum) return Fail("Illegal frame header length");
    info_->height = (data[1] << 8) | data[2];
    info_->width = (data[3] << 8) | data[4];
    info_->isColor = data[5] == 3;
  } else if (marker == 0xE0 || marker == 0xDA || marker == 0xD9) {
    return true;  // not held
  } else if (marker == 0xE1) {
    if (data.size() < 4 || std::memcmp(data.data(), "Exif", 4) != 0) return true;
    info_->exifOk = ParseExif(data.data(), data.size());
    if (!info_->exifOk) {
      // Nothing half-read from a broken Exif section is passed on.
      info_->dateTime.clear();
      gps_ = ExifGpsBlock{};
    }
  }
  ++sections_;
  return true;
}

bool CExifReader::ParseExif(const uint8_t* data, std::size_t length) {
  if (length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return Fail("Incorrect Exif header");
  Segment segment;
  segment.data = data + 6;
  segment.length = length - 6;
  if (segment.length < kTiffHeaderSize) return Fail("Incorrect Exif header");
  if (std::memcmp(segment.data, "II", 2) == 0) {
    segment.motorola = false;
  } else if (std::memcmp(segment.data, "MM", 2) == 0) {
    segment.motorola = true;
  } else {
    return Fail("Invalid Exif alignment marker.");
  }
  if (segment.U16(2) != 0x2A) return Fail("Invalid Exif start (1)");
  const uint32_t first = segment.U32(4);
  if (first < 8 || first > 16) return Fail("Suspicious offset of first IFD value");
  std::set<std::size_t> visited;
  visited_ = &visited;
  const bool ok = WalkDirectory(segment, first, 0, false);
  visited_ = nullptr;
  return ok;
}

bool CExifReader::WalkDirectory(const Segment& segment, std::size_t start, int depth, bool gps) {
  if (depth > kMaxDepth || !visited_->insert(start).second)
    return Fail("Illegal subdirectory link");
  if (!segment.Holds(start, 2)) return Fail("Illegally sized directory");
  const std::size_t entries = segment.U16(start);
  if (!segment.Holds(start + 2, entries * kEntrySize)) return Fail("Illegally sized directory");

  for (std::size_t k = 0; k < entries; ++k) {
    const std::size_t entry = start + 2 + k * kEntrySize;
    const unsigned tag = segment.U16(entry);
    const unsigned format = segment.U16(entry + 2);
    const std::size_t count = segment.U32(entry + 4);
    if (format >= std::size(kFormatSizes)) return Fail("Illegal format code in EXIF dir");
    const uint64_t byteCount = static_cast<uint64_t>(count) * kFormatSizes[format];
    std::size_t valueAt = entry + 8;
    if (byteCount > 4) {
      valueAt = segment.U32(entry + 8);
      if (!segment.Holds(valueAt, byteCount)) return Fail("Illegal pointer offset value in EXIF.");
    }
    const auto bytes = static_cast<std::size_t>(byteCount);

    if (gps) ReadGpsEntry(segment, tag, format, count, valueAt);
    switch (tag) {
      case kDateTimeOriginal: {
        std::string text;
        for (std::size_t i = 0; i < bytes && i < kDateTimeLength && segment.data[valueAt + i] != 0;
             ++i)
          text.push_back(static_cast<char>(segment.data[valueAt + i]));
        info_->dateTime = text;
        break;
      }
      case kOrientation: {
        const double value =
            count >= 1 && kFormatSizes[format] > 0 ? segment.Number(valueAt, format) : 0;
        info_->orientation = WholeNumberIn(value, 1, 8, 0);
        if (info_->orientation == 0) lastError_ = "Undefined rotation value";
        break;
      }
      case kExifIfd:
      case kGpsIfd:
      case kInteropIfd: {
        const std::size_t link = segment.U32(entry + 8);
        if (link >= segment.length) return Fail("Illegal subdirectory link");
        if (tag == kGpsIfd) gps_ = ExifGpsBlock{};
        if (!WalkDirectory(segment, link, depth + 1, tag == kGpsIfd)) return false;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

void CExifReader::ReadGpsEntry(const Segment& segment, unsigned tag, unsigned format,
                               std::size_t count, std::size_t valueAt) {
  const unsigned size = kFormatSizes[format];
  if (count == 0 || size == 0) return;
  const uint8_t* value = segment.data + valueAt;
  switch (tag) {
    case 0:
      for (std::size_t i = 0; i < gps_.version.size() && i < count && size == 1; ++i)
        gps_.version[i] = value[i];
      break;
    case 1:
      gps_.latitudeRef = static_cast<char>(value[0]);
      break;
    case 3:
      gps_.longitudeRef = static_cast<char>(value[0]);
      break;
    case 2:
    case 4: {
      if (count < 3) return;
      const std::optional<double> degrees =
          GpsAngle(segment.Number(valueAt, format), segment.Number(valueAt + size, format),
                   segment.Number(valueAt + 2 * size, format), tag == 2 ? 90.0 : 180.0);
      // An angle that is none (minutes of 60, past the pole) is not shown as some other place:
      // the angle stays 0, loses its hemisphere (which comes before it in the directory) and is
      // marked unreadable, so whoever shows it names the tag instead.
      (tag == 2 ? gps_.latitude : gps_.longitude) = degrees.value_or(0.0);
      if (!degrees) (tag == 2 ? gps_.latitudeRef : gps_.longitudeRef) = 0;
      (tag == 2 ? gps_.latitudeUnreadable : gps_.longitudeUnreadable) = !degrees;
      break;
    }
    case 5:
      // 1 is below sea level; anything else but 0 is no reference, read as above.
      gps_.altitudeRef =
          static_cast<uint8_t>(WholeNumberIn(segment.Number(valueAt, format), 0, 1, 0));
      break;
    case 6: {
      const float altitude = static_cast<float>(segment.Number(valueAt, format));
      gps_.altitude = std::isfinite(altitude) ? altitude : 0.0f;
      break;
    }
    default:
      break;
  }
}
