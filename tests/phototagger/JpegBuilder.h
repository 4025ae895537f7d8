#pragma once
// Builds small JPEG files with an Exif section for tests, from the JPEG and TIFF layouts alone
// (not through the reader under test): capture time and GPS tags in either byte order.

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace fixture {

// Written as two 32-bit values: unsigned for RATIONAL, two's complement for SRATIONAL.
struct Rational {
  int64_t numerator = 0;
  int64_t denominator = 1;
};

struct JpegSpec {
  bool motorola = false;
  bool app0First = false;  // a JFIF section before the Exif one
  std::string dateTime = "2019:05:06 10:00:00";
  bool gps = true;
  char latitudeRef = 'N';
  std::array<Rational, 3> latitude{{{22, 1}, {30, 1}, {30, 1}}};
  char longitudeRef = 'E';
  std::array<Rational, 3> longitude{{{113, 1}, {15, 1}, {0, 1}}};
  uint8_t altitudeRef = 0;
  Rational altitude{505, 10};
  uint16_t altitudeFormat = 5;  // RATIONAL; 10 writes it as SRATIONAL
  uint32_t firstIfd = 8;
};

class TiffWriter {
 public:
  explicit TiffWriter(bool motorola) : motorola_(motorola) {}
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    if (motorola_) {
      U8(v >> 8);
      U8(v & 0xFF);
    } else {
      U8(v & 0xFF);
      U8(v >> 8);
    }
  }
  void U32(uint32_t v) {
    if (motorola_) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
  void Entry(uint16_t tag, uint16_t format, uint32_t count, uint32_t value) {
    U16(tag);
    U16(format);
    U32(count);
    U32(value);
  }
  // A value of at most four bytes, left-aligned in the entry.
  void InlineBytes(uint16_t tag, uint16_t format, const std::string& value) {
    U16(tag);
    U16(format);
    U32(static_cast<uint32_t>(value.size()));
    std::string padded = value;
    padded.resize(4, '\0');
    bytes_ += padded;
  }
  void Bytes(const std::string& text) { bytes_ += text; }
  void Rationals(const Rational* values, int count) {
    for (int k = 0; k < count; ++k) {
      U32(static_cast<uint32_t>(values[k].numerator));
      U32(static_cast<uint32_t>(values[k].denominator));
    }
  }
  std::size_t Size() const { return bytes_.size(); }
  const std::string& Data() const { return bytes_; }

 private:
  bool motorola_;
  std::string bytes_;
};

// The TIFF data of the Exif section (after "Exif\0\0").
inline std::string TiffData(const JpegSpec& spec) {
  TiffWriter w(spec.motorola);
  const uint32_t ifd0 = spec.firstIfd;
  const uint32_t ifd0Entries = spec.gps ? 2 : 1;
  const uint32_t exifIfd = ifd0 + 2 + 12 * ifd0Entries + 4;
  const uint32_t gpsIfd = exifIfd + 2 + 12 + 4;
  const uint32_t gpsEntries = 7;
  const uint32_t data = spec.gps ? gpsIfd + 2 + 12 * gpsEntries + 4 : gpsIfd;
  const uint32_t dateAt = data, latAt = data + 20, lonAt = latAt + 24, altAt = lonAt + 24;

  w.Bytes(spec.motorola ? "MM" : "II");
  w.U16(0x2A);
  w.U32(ifd0);
  while (w.Size() < ifd0) w.U8(0);
  w.U16(static_cast<uint16_t>(ifd0Entries));
  w.Entry(0x8769, 4, 1, exifIfd);
  if (spec.gps) w.Entry(0x8825, 4, 1, gpsIfd);
  w.U32(0);
  w.U16(1);
  w.Entry(0x9003, 2, 20, dateAt);
  w.U32(0);
  if (spec.gps) {
    w.U16(static_cast<uint16_t>(gpsEntries));
    w.InlineBytes(0, 1, std::string("\x02\x03\x00\x00", 4));
    w.InlineBytes(1, 2, std::string(1, spec.latitudeRef) + '\0');
    w.Entry(2, 5, 3, latAt);
    w.InlineBytes(3, 2, std::string(1, spec.longitudeRef) + '\0');
    w.Entry(4, 5, 3, lonAt);
    w.InlineBytes(5, 1, std::string(1, static_cast<char>(spec.altitudeRef)));
    w.Entry(6, spec.altitudeFormat, 1, altAt);
    w.U32(0);
  }
  std::string date = spec.dateTime;
  date.resize(20, '\0');
  w.Bytes(date);
  if (spec.gps) {
    w.Rationals(spec.latitude.data(), 3);
    w.Rationals(spec.longitude.data(), 3);
    w.Rationals(&spec.altitude, 1);
  }
  return w.Data();
}

inline std::string Section(uint8_t marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  std::string out = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)};
  return out + data;
}

inline std::string ExifSection(const std::string& tiff) {
  return Section(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// A whole file: SOI, [APP0], APP1 Exif, SOF0 of 16 x 8 colour pixels, SOS, some scan bytes, EOI.
inline std::string BuildJpeg(const JpegSpec& spec, const std::string* tiffOverride = nullptr) {
  std::string out = "\xFF\xD8";
  if (spec.app0First) out += Section(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  out += ExifSection(tiffOverride ? *tiffOverride : TiffData(spec));
  out += Section(0xC0,
                 std::string("\x08\x00\x08\x00\x10\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 15));
  out += Section(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
  out += std::string("\x12\x34\x56\x78", 4) + "\xFF\xD9";
  return out;
}

// A whole PNG picture of one pixel: what a picture with the wrong name holds.
inline std::string TinyPng() {
  return std::string(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
      "\x01\x08\x02\x00\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\x60\x60"
      "\x60\x00\x00\x00\x04\x00\x01\xF6\x17\x38\x55\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60"
      "\x82",
      69);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace fixture
