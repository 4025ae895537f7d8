#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "phototagger/CExifReader.h"
#include "platform/Process.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/JpegBuilder.h"

namespace {

struct Decoded {
  bool ok = false;
  ExifInfo info;
  ExifGpsBlock gps;
  std::string error;
};

Decoded Decode(const std::string& bytes) {
  Decoded result;
  CExifReader reader(&result.info);
  std::istringstream file(bytes);
  result.ok = reader.DecodeExif(file);
  result.gps = reader.Gps();
  result.error = reader.LastError();
  return result;
}

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/phototagger/" + name;
}

TEST(ExifReader, BothByteOrdersGiveTheSameTimeAndGpsBlock) {
  for (bool motorola : {false, true}) {
    fixture::JpegSpec spec;
    spec.motorola = motorola;
    spec.latitudeRef = 'S';
    const Decoded d = Decode(fixture::BuildJpeg(spec));
    SCOPED_TRACE(motorola ? "MM" : "II");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(d.info.exifOk);
    EXPECT_EQ(d.info.dateTime, "2019:05:06 10:00:00");
    EXPECT_EQ(d.info.width, 16);
    EXPECT_EQ(d.info.height, 8);
    EXPECT_TRUE(d.info.isColor);
    EXPECT_EQ(d.gps.latitudeRef, 'S');
    EXPECT_NEAR(d.gps.latitude, 22.5083333333, 1e-9);
    EXPECT_EQ(d.gps.longitudeRef, 'E');
    EXPECT_NEAR(d.gps.longitude, 113.25, 1e-12);
    EXPECT_FLOAT_EQ(d.gps.altitude, 50.5f);
    EXPECT_EQ(d.gps.version[0], 2);
    EXPECT_EQ(d.gps.version[1], 3);
  }
}

// A GPS angle that is none (minutes or seconds of 60, past the pole or the date line, a zero
// denominator's 0 kept) reads as no angle, never as a place the rationals roll over into.
TEST(ExifReader, GpsAnglesOffTheGlobeAreNoAngle) {
  struct Case {
    std::array<fixture::Rational, 3> latitude;
    std::array<fixture::Rational, 3> longitude;
    bool latitudeKept;
    bool longitudeKept;
  };
  const Case cases[] = {
      {{{{89, 1}, {99, 1}, {0, 1}}}, {{{113, 1}, {15, 1}, {0, 1}}}, false, true},
      {{{{22, 1}, {30, 1}, {60, 1}}}, {{{179, 1}, {75, 1}, {0, 1}}}, false, false},
      {{{{90, 1}, {0, 1}, {1, 1}}}, {{{180, 1}, {0, 1}, {0, 1}}}, false, true},
      {{{{90, 1}, {0, 1}, {0, 1}}}, {{{180, 1}, {0, 1}, {1, 10}}}, true, false},
  };
  for (const Case& c : cases) {
    fixture::JpegSpec spec;
    spec.latitude = c.latitude;
    spec.longitude = c.longitude;
    const Decoded d = Decode(fixture::BuildJpeg(spec));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.gps.latitudeRef, c.latitudeKept ? 'N' : 0);
    EXPECT_EQ(d.gps.longitudeRef, c.longitudeKept ? 'E' : 0);
    EXPECT_LE(d.gps.latitude, 90.0);
    EXPECT_LE(d.gps.longitude, 180.0);
    EXPECT_EQ(d.gps.latitude == 0.0, !c.latitudeKept);
    EXPECT_EQ(d.gps.longitude == 0.0, !c.longitudeKept);
    EXPECT_EQ(d.gps.latitudeUnreadable, !c.latitudeKept);
    EXPECT_EQ(d.gps.longitudeUnreadable, !c.longitudeKept);
  }
}

TEST(ExifReader, LayoutsOfTheFileItself) {
  fixture::JpegSpec later;
  later.app0First = true;
  EXPECT_EQ(Decode(fixture::BuildJpeg(later)).info.dateTime, "2019:05:06 10:00:00");

  // Without Exif the walk still reaches the image: true, no time, no GPS.
  const std::string plain = std::string("\xFF\xD8", 2) +
                            fixture::Section(0xC0, std::string(15, '\x08')) +
                            fixture::Section(0xDA, std::string(10, '\0'));
  const Decoded none = Decode(plain);
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.info.dateTime, "");
  EXPECT_EQ(none.gps.latitude, 0);

  EXPECT_FALSE(Decode(std::string("\xFF\xD9\xFF\xD8", 4)).ok);

  fixture::JpegSpec far;
  far.firstIfd = 20;
  const Decoded farOff = Decode(fixture::BuildJpeg(far));
  EXPECT_TRUE(farOff.ok);  // the image is still reached; only the Exif part failed
  EXPECT_FALSE(farOff.info.exifOk);
  EXPECT_EQ(farOff.error, "Suspicious offset of first IFD value");
}

// Real pictures, against the picture tool's own decode of them.
TEST(ExifReader, RealPicturesAgreeWithThePictureTool) {
  const std::string path = Fixture("exifpy_gps_DSCN0010.jpg");
  ExifInfo info;
  CExifReader reader(&info);
  ASSERT_TRUE(reader.DecodeExifFile(path)) << reader.LastError();
  EXPECT_EQ(info.dateTime, "2008:10:22 16:28:39");
  const auto tool = platform::RunAndCapture(
      {"exiftool", "-n", "-s3", "-a", "-GPS:GPSLatitude", "-GPS:GPSLongitude", path});
  ASSERT_TRUE(tool.started);
  double latitude = 0, longitude = 0;
  ASSERT_EQ(std::sscanf(tool.output.c_str(), "%lf %lf", &latitude, &longitude), 2) << tool.output;
  EXPECT_NEAR(reader.Gps().latitude, latitude, 1e-9);
  EXPECT_NEAR(reader.Gps().longitude, longitude, 1e-9);
  EXPECT_EQ(reader.Gps().latitudeRef, 'N');

  ExifInfo canon;
  CExifReader canonReader(&canon);
  ASSERT_TRUE(canonReader.DecodeExifFile(Fixture("exifpy_Canon_40D_nogps.jpg")));
  EXPECT_EQ(canon.dateTime, "2008:05:30 15:56:01");
  EXPECT_EQ(canonReader.Gps().latitude, 0);  // an empty GPS directory
}

// RATIONAL is unsigned and SRATIONAL signed, as TIFF defines them: a numerator above 2^31 is a
// large number, not a negative one, and both read as the picture tool reads them.
TEST(ExifReader, RationalsAreUnsignedAndSignedRationalsSigned) {
  fixture::JpegSpec spec;
  spec.latitude[2] = {3000000000, 100000000};  // 30 s
  spec.altitudeFormat = 10;
  spec.altitude = {-505, 10};
  TempFolder folder;
  const std::string path = folder.Write("rationals.jpg", fixture::BuildJpeg(spec));
  ExifInfo info;
  CExifReader reader(&info);
  ASSERT_TRUE(reader.DecodeExifFile(path)) << reader.LastError();
  const auto tool = platform::RunAndCapture(
      {"exiftool", "-n", "-s3", "-GPS:GPSLatitude", "-GPS:GPSAltitude", path});
  double latitude = 0, altitude = 0;
  ASSERT_EQ(std::sscanf(tool.output.c_str(), "%lf %lf", &latitude, &altitude), 2) << tool.output;
  EXPECT_NEAR(latitude, 22.5083333, 1e-7);
  EXPECT_DOUBLE_EQ(altitude, -50.5);
  EXPECT_NEAR(reader.Gps().latitude, latitude, 1e-9);
  EXPECT_FLOAT_EQ(reader.Gps().altitude, static_cast<float>(altitude));
}

// Crafted Exif data: each one must be refused inside the section, never read outside it.
TEST(ExifReader, CraftedDirectoriesAreRefusedInsideTheirSection) {
  fixture::JpegSpec spec;
  const std::string good = fixture::TiffData(spec);
  const auto put32 = [](std::string tiff, std::size_t at, uint32_t v) {
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return tiff.replace(at, 4, bytes);
  };
  const auto put16 = [](std::string tiff, std::size_t at, uint16_t v) {
    const std::string bytes = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return tiff.replace(at, 2, bytes);
  };
  // Offsets in the builder's layout: IFD0 at 8 (two entries), Exif IFD at 38, GPS IFD at 56.
  const std::size_t exifEntry = 40, gpsIfd = 56, latEntry = gpsIfd + 2 + 2 * 12;
  struct Case {
    const char* name;
    std::string tiff;
    const char* error;
  };
  const Case cases[] = {
      {"offset + count wraps in 32 bits",
       put32(put32(good, exifEntry + 4, 0x10), exifEntry + 8, 0xFFFFFFF8u),
       "Illegal pointer offset value in EXIF."},
      {"components x size wraps in 32 bits", put32(good, latEntry + 4, 0x20000001u),
       "Illegal pointer offset value in EXIF."},
      {"directory count past the end", put16(good, gpsIfd, 0x4000), "Illegally sized directory"},
      {"directory start at the last byte",
       put32(good, 8 + 2 + 12 + 8, static_cast<uint32_t>(good.size() - 1)),
       "Illegally sized directory"},
      {"sub-directory outside the section", put32(good, 8 + 2 + 8, 0x7FFFFFFF),
       "Illegal subdirectory link"},
      {"sub-directory pointing back to IFD0", put32(good, 8 + 2 + 8, 8),
       "Illegal subdirectory link"},
      {"format 13", put16(good, exifEntry + 2, 13), "Illegal format code in EXIF dir"},
      {"TIFF header cut short", good.substr(0, 6), "Incorrect Exif header"},
      {"no byte order", "XX" + good.substr(2), "Invalid Exif alignment marker."},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(fixture::BuildJpeg(spec, &c.tiff));
    EXPECT_FALSE(d.info.exifOk) << c.name;
    EXPECT_EQ(d.error, c.error) << c.name;
    EXPECT_EQ(d.info.dateTime, "") << c.name;  // nothing half-read is kept
    EXPECT_EQ(d.gps.latitude, 0) << c.name;
  }

  // A short capture time (4 bytes, in the entry) and a latitude of one rational are taken as
  // far as they go, not read beyond.
  std::string shortDate = put32(good, exifEntry + 4, 4);
  shortDate = put32(shortDate, exifEntry + 8, 0x3A393130);  // "019:" in the entry
  const Decoded d = Decode(fixture::BuildJpeg(spec, &shortDate));
  EXPECT_TRUE(d.info.exifOk) << d.error;
  EXPECT_EQ(d.info.dateTime, "019:");
  const std::string oneRational = put32(good, latEntry + 4, 1);
  const Decoded lat = Decode(fixture::BuildJpeg(spec, &oneRational));
  EXPECT_TRUE(lat.info.exifOk) << lat.error;
  EXPECT_EQ(lat.gps.latitude, 0);
  EXPECT_NEAR(lat.gps.longitude, 113.25, 1e-12);
}

// Orientation and altitude reference are small whole numbers, but the file chooses their format:
// a float NaN, a fraction or a value out of range reads as unknown, never as a converted garbage.
TEST(ExifReader, WholeNumberTagsStoredInOtherFormats) {
  struct Case {
    const char* name;
    uint16_t format;
    uint32_t value;  // inline, as the entry holds it
    int orientation;
    uint8_t altitudeRef;
  };
  const uint32_t nan = 0x7FC00000u, sixAndAHalf = 0x40D00000u, threeBillion = 0x4F32D05Eu,
                 one = 0x3F800000u;
  const Case cases[] = {
      {"short", 3, 6, 6, 0},
      {"float", 11, one, 1, 1},
      {"float NaN", 11, nan, 0, 0},
      {"float fraction", 11, sixAndAHalf, 0, 0},
      {"float beyond int", 11, threeBillion, 0, 0},
      {"short 257 (1 once cut to a byte)", 3, 257, 0, 0},
  };
  for (const Case& c : cases) {
    fixture::TiffWriter w(false);
    w.Bytes("II");
    w.U16(0x2A);
    w.U32(8);
    w.U16(2);
    w.Entry(0x0112, c.format, 1, c.value);
    w.Entry(0x8825, 4, 1, 8 + 2 + 2 * 12 + 4);
    w.U32(0);
    w.U16(1);
    w.Entry(5, c.format, 1, c.value);
    w.U32(0);
    const Decoded d = Decode(fixture::BuildJpeg(fixture::JpegSpec{}, &w.Data()));
    EXPECT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.info.orientation, c.orientation) << c.name;
    EXPECT_EQ(d.gps.altitudeRef, c.altitudeRef) << c.name;
    if (c.orientation == 0) {
      EXPECT_EQ(d.error, "Undefined rotation value") << c.name;
    }
  }
}

TEST(ExifReader, BrokenSectionsGiveFalse) {
  const std::string soi("\xFF\xD8", 2);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"only the start", soi},
      {"length below 2", soi + std::string("\xFF\xE1\x00\x01", 4)},
      {"section cut short", soi + std::string("\xFF\xE1\x00\x40"
                                              "Exif",
                                              8)},
      {"frame header of 3 bytes", soi + fixture::Section(0xC0, "\x08\x00\x08")},
      {"seven padding bytes", soi + std::string(7, '\xFF') + "\xC0"},
      {"end of image before a scan", soi + std::string("\xFF\xD9", 2)},
      {"too many sections",
       [&] {
         std::string bytes = soi;
         for (int k = 0; k < 21; ++k) bytes += fixture::Section(0xE2, "x");
         return bytes;
       }()},
  };
  for (const Case& c : cases) EXPECT_FALSE(Decode(c.bytes).ok) << c.name;
}

// Every cut of a good file and many corrupted copies: each read ends with an answer (the
// sanitizer build checks that no byte outside the data is touched).
TEST(ExifReader, SurvivesTruncatedAndCorruptedPictures) {
  fixture::JpegSpec spec;
  spec.motorola = true;
  const std::string good = fixture::BuildJpeg(spec);
  for (std::size_t length = 0; length < good.size(); ++length) Decode(good.substr(0, length));
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) bad[random() % bad.size()] = static_cast<char>(random() & 0xFF);
    Decode(bad);
  }
  SUCCEED();
}

}  // namespace
