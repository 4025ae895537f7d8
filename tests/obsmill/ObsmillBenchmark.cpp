// Converts long recordings built from the real session's range epochs (times advanced epoch by
// epoch) and prints the input rate and the peak memory. Usage: obsmill_benchmark [hours...]

#include "obsmill/ConversionRun.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/obsmill/RinexLint.h"

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<uint8_t>> RangeFrames(const std::string& bytes) {
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while ((at = bytes.find("\xAA\x44\x12", at)) != std::string::npos && at + 10 <= bytes.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    const size_t length = p[3] + (p[8] | p[9] << 8) + 4;
    if (at + length > bytes.size()) break;
    if ((p[4] | p[5] << 8) == 43) frames.emplace_back(p, p + length);
    at += length;
  }
  return frames;
}

// Writes `epochs` one-second epochs, cycling through the session's range frames.
size_t BuildRecording(const std::string& path, const std::vector<std::vector<uint8_t>>& frames,
                      long epochs) {
  std::ofstream out(path, std::ios::binary);
  size_t bytes = 0;
  const uint32_t startMs = 317655000u - 317655000u % 86400000u;  // midnight of the session's day
  for (long i = 0; i < epochs; ++i) {
    std::vector<uint8_t> frame = frames[static_cast<size_t>(i) % frames.size()];
    const uint64_t ms = startMs + static_cast<uint64_t>(i) * 1000;
    const uint16_t week = static_cast<uint16_t>(1761 + ms / 604800000);
    const uint32_t msOfWeek = static_cast<uint32_t>(ms % 604800000);
    frame[14] = static_cast<uint8_t>(week);
    frame[15] = static_cast<uint8_t>(week >> 8);
    std::memcpy(&frame[16], &msOfWeek, 4);
    const size_t body = frame.size() - 4;
    const uint32_t crc = Crc32(frame.data(), body);
    std::memcpy(&frame[body], &crc, 4);
    out.write(reinterpret_cast<const char*>(frame.data()),
              static_cast<std::streamsize>(frame.size()));
    bytes += frame.size();
  }
  return bytes;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string session = std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat";
  const auto frames = RangeFrames(ReadFile(session));
  if (frames.empty()) {
    std::fprintf(stderr, "no range frames in %s\n", session.c_str());
    return 1;
  }
  std::vector<double> hours;
  for (int i = 1; i < argc; ++i) hours.push_back(std::atof(argv[i]));
  if (hours.empty()) hours = {1.0, 24.0};
  const fs::path dir =
      fs::temp_directory_path() / ("obsmill_benchmark_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int status = 0;
  for (double h : hours) {
    const std::string source = (dir / "long.dat").string();
    const size_t bytes = BuildRecording(source, frames, static_cast<long>(h * 3600));
    ConversionRequest request;
    request.sourcePath = source;
    request.saveFolder = dir.string();
    request.stationName = "long";
    LeapSecondCarry leap;
    const auto start = std::chrono::steady_clock::now();
    const ConversionResult result = ConvertRecording(request, leap, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf(
        "%5.1f h: %8.1f MB input, %7d epochs, %6.2f s, %7.1f MB/s input, peak memory %6.1f MB\n", h,
        megabytes, result.epochsWritten, seconds, megabytes / seconds, PeakKilobytes() / 1024.0);
    if (result.code != 0) status = 1;
    for (const auto& file : result.files) fs::remove(file);
    fs::remove(source);
  }
  fs::remove_all(dir);
  return status;
}
