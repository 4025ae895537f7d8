// Tags copies of 30 generated pictures of a camera's size (5472 x 3648, about 6 MB) through the
// run's own path, with one picture tool process for the whole run, and once more with one tool
// process per picture, and prints both rates.
// Usage: phototagger_tag_benchmark [pictures]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "phototagger/ExiftoolScan.h"
#include "phototagger/GeotagRun.h"
#include "phototagger/PpkResults.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/JpegBuilder.h"

namespace fs = std::filesystem;

namespace {

class QuietReport : public IGeotagReport {
 public:
  void InsertResult(int, const GeotagResultRow&) override {}
  void UpdateResult(int, const GeotagResultRow&) override {}
  void Progress(int, const std::string&) override {}
  void Message(const std::string& text) override { last = text; }
  std::string last;
};

// A camera's picture: its Exif section, a 5472 x 3648 frame header and 6 MB of scan bytes (no
// 0xFF among them, so no marker).
std::string CameraPicture(std::mt19937& random) {
  fixture::JpegSpec spec;
  spec.gps = false;
  std::string out = "\xFF\xD8" + fixture::ExifSection(fixture::TiffData(spec));
  out += fixture::Section(
      0xC0, std::string("\x08\x0E\x40\x15\x60\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 15));
  out += fixture::Section(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
  std::string scan(6 * 1024 * 1024, '\0');
  std::uniform_int_distribution<int> byte(0, 0xFE);
  for (char& c : scan) c = static_cast<char>(byte(random));
  return out + scan + "\xFF\xD9";
}

double PicturesPerSecond(const GeotagJob& job) {
  QuietReport report;
  std::atomic<int> abort{0};
  const auto start = std::chrono::steady_clock::now();
  const GeotagEnd end = RunGeotag(job, report, abort);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (end != GeotagEnd::Finished) {
    std::fprintf(stderr, "tagging failed: %s\n", report.last.c_str());
    std::exit(1);
  }
  return static_cast<double>(job.pairs.size()) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  TempFolder folder;
  fs::create_directory(folder / "geotag");
  GeotagJob job;
  job.workingFolder = folder.Path();
  job.toolPath = FindExiftool("/nonexistent");
  if (job.toolPath.empty()) {
    std::fprintf(stderr, "no picture tool (exiftool) found\n");
    return 1;
  }
  job.tickedPictures = count;
  std::mt19937 random(7);
  const std::string picture = CameraPicture(random);
  for (int k = 0; k < count; ++k) {
    const std::string name = "IMG_" + std::to_string(1000 + k) + ".JPG";
    fixture::WriteFile(folder / name, picture);
    MarkRow mark;
    mark.utcTime = "2019:05:06 10:00:00.000";
    mark.latitude = "22.50833333";
    mark.longitude = "113.25";
    mark.latitudeText = HemisphereText(22.50833333 + k * 1e-6, 'N', 'S');
    mark.longitudeText = HemisphereText(113.25, 'E', 'W');
    mark.altitude = "50.1234";
    mark.posType = "FIX";
    job.pairs.push_back({name, mark});
  }
  std::printf("%d pictures of %zu bytes\n", count, picture.size());
  const double kept = PicturesPerSecond(job);
  job.toolPerPicture = true;
  const double perPicture = PicturesPerSecond(job);
  std::printf("pictures per second: %.1f (one process per picture: %.1f)\n", kept, perPicture);
  return 0;
}
