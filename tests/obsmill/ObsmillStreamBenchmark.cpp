// Converts long RTCM 3 and UBX recordings built from the real ones (their epochs repeated with
// advancing times) and prints the input rate and the peak memory.
// Usage: obsmill_stream_benchmark [hours]

#include "obsmill/ConversionRun.h"
#include "platform/RealClock.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/obsmill/RinexLint.h"

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Milliseconds in a GPS week. The value is below 2^30, so a time reduced modulo it fits the 30-bit
// epoch field of an MSM header.
constexpr uint64_t kWeekMs = 604800000;

using Frame = std::vector<uint8_t>;

// Cuts out each frame whose CRC-24Q holds, whole with header and CRC. On a mismatch the scan moves
// one byte only, so a 0xD3 inside other data can't hide a real frame that starts soon after it.
std::vector<Frame> RtcmFrames(const std::string& bytes) {
  std::vector<Frame> frames;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i + 6 <= bytes.size();) {
    // The low 10 bits of bytes 1 and 2 give the payload length; adding the 3 header bytes gives
    // the span that the CRC covers. The 3 CRC bytes follow it.
    const size_t length = (static_cast<size_t>(b[i + 1] & 3) << 8 | b[i + 2]) + 3;
    if (b[i] != 0xD3 || i + length + 3 > bytes.size() ||
        Crc24q(b + i, length) != (uint32_t{b[i + length]} << 16 | uint32_t{b[i + length + 1]} << 8 |
                                  b[i + length + 2])) {
      ++i;
      continue;
    }
    frames.emplace_back(b + i, b + i + length + 3);
    i += length + 3;
  }
  return frames;
}

// Moves an MSM frame's epoch time by the given milliseconds and renews its CRC.
void ShiftMsm(Frame& f, uint64_t shiftMs) {
  BitCursor bits(f.data(), f.size());
  const unsigned number = static_cast<unsigned>(bits.UAt(24, 12));
  // Messages outside the MSM range are repeated unchanged, so their CRC still holds.
  if (number < 1071 || number > 1137) return;
  // The epoch time starts at bit 48: 24 bits of frame header, 12 of message number, 12 of station
  // ID.
  const uint32_t field = static_cast<uint32_t>(bits.UAt(48, 30));
  uint32_t moved = 0;
  if (number >= 1081 && number <= 1087) {
    // GLONASS packs a 3-bit day of the week above 27 bits of milliseconds of the day, so a plain
    // addition would spill into the day bits. Day 6 at 86399000 ms moved by 60000 becomes
    // 604859000 ms, wraps to 59000, and is packed as day 0.
    const uint64_t glo = (field >> 27) * 86400000ull + (field & 0x7FFFFFF);
    const uint64_t t = (glo + shiftMs) % kWeekMs;
    moved = static_cast<uint32_t>((t / 86400000) << 27 | t % 86400000);
  } else {
    moved = static_cast<uint32_t>((field + shiftMs) % kWeekMs);
  }
  SetBits(f.data(), 48, 30, moved);
  const size_t length = f.size() - 3;
  const uint32_t crc = Crc24q(f.data(), length);
  f[length] = static_cast<uint8_t>(crc >> 16);
  f[length + 1] = static_cast<uint8_t>(crc >> 8);
  f[length + 2] = static_cast<uint8_t>(crc);
}

// Splits by sync bytes and length alone; the 8 added bytes are the 6 before the payload and the 2
// of the checksum.
std::vector<Frame> UbxFrames(const std::string& bytes) {
  std::vector<Frame> frames;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i + 8 <= bytes.size();) {
    const size_t length = static_cast<size_t>(b[i + 4] | b[i + 5] << 8) + 8;
    if (b[i] != 0xB5 || b[i + 1] != 0x62 || i + length > bytes.size()) {
      ++i;
      continue;
    }
    frames.emplace_back(b + i, b + i + length);
    i += length;
  }
  return frames;
}

// Moves a RXM-RAWX frame's receiver time and renews its checksum.
void ShiftRawx(Frame& f, double shiftSeconds) {
  if (f[2] != 0x02 || f[3] != 0x15) return;
  double tow;
  std::memcpy(&tow, &f[6], 8);
  uint16_t week;
  std::memcpy(&week, &f[14], 2);
  tow += shiftSeconds;
  // Unlike MSM, RAWX carries its week, so the carry must reach it: 604790 s moved by 75 s becomes
  // 65 s of the next week.
  while (tow >= 604800.0) {
    tow -= 604800.0;
    ++week;
  }
  std::memcpy(&f[6], &tow, 8);
  std::memcpy(&f[14], &week, 2);
  uint8_t a = 0, b = 0;
  // The checksum runs from the class byte to the end of the payload, leaving out the two sync
  // bytes and itself.
  for (size_t i = 2; i < f.size() - 2; ++i) {
    a = static_cast<uint8_t>(a + f[i]);
    b = static_cast<uint8_t>(b + a);
  }
  f[f.size() - 2] = a;
  f[f.size() - 1] = b;
}

// A high-water mark of the whole process: it never falls, so the second source's figure is at
// least the first's.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Source {
  const char* name;
  const char* fixture;
  SourceFormat format;
  double spanSeconds;  // the real recording's length: one repeat
  // 0 when the recording carries its own week; main then passes no start time.
  int startWeek;
  double startSeconds;
};

size_t BuildRecording(const Source& source, const std::string& path, double hours) {
  const std::string real = ReadFile(std::string(ZELMOR_FIXTURES) + "/obsmill/" + source.fixture);
  const bool rtcm = source.format == SourceFormat::kRtcm3;
  const std::vector<Frame> frames = rtcm ? RtcmFrames(real) : UbxFrames(real);
  std::ofstream out(path, std::ios::binary);
  size_t bytes = 0;
  // Rounds to whole repeats: 6 h of a 60 s recording gives 360. Less than half a span gives none,
  // and an empty file.
  const long repeats = std::lround(hours * 3600.0 / source.spanSeconds);
  for (long r = 0; r < repeats; ++r) {
    // Taken by value: each repeat shifts a fresh copy by its full offset, so shifts don't add up.
    for (Frame f : frames) {
      if (rtcm)
        ShiftMsm(f, static_cast<uint64_t>(r * source.spanSeconds * 1000.0));
      else
        ShiftRawx(f, r * source.spanSeconds);
      out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
      bytes += f.size();
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const double hours = argc > 1 ? std::atof(argv[1]) : 6.0;
  const Source sources[] = {
      {"RTCM 3 MSM7", "rtcm3/qzsl6tool_20221213-010900_oem729.rtcm", SourceFormat::kRtcm3, 60.0,
       2240, 176962.0},
      {"UBX", "ubx/pygnssutils_testobsnavdata.ubx", SourceFormat::kUbx, 75.0, 0, 0.0},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("obsmill_stream_benchmark_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int status = 0;
  for (const Source& s : sources) {
    const std::string path = (dir / "long.bin").string();
    const size_t bytes = BuildRecording(s, path, hours);
    ConversionRequest request;
    request.sourcePath = path;
    request.saveFolder = dir.string();
    request.stationName = "long";
    request.sourceFormat = s.format;
    if (s.startWeek != 0) {
      request.startWeek = s.startWeek;
      request.startSeconds = s.startSeconds;
    }
    LeapSecondCarry leap;
    // The clock starts after the recording is built, so the rate covers the conversion alone.
    const auto start = std::chrono::steady_clock::now();
    const ConversionResult result = ConvertRecording(request, leap, nullptr, platform::RealClock());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf(
        "%-12s %5.1f h: %8.1f MB input, %7d epochs, %6.2f s, %7.1f MB/s input, peak memory %6.1f "
        "MB\n",
        s.name, hours, megabytes, result.epochsWritten, seconds, megabytes / seconds,
        PeakKilobytes() / 1024.0);
    if (result.code != 0) {
      std::printf("  failed: %s\n", result.message.c_str());
      // A failure sets the exit code, but the remaining sources still run.
      status = 1;
    }
    for (const auto& file : result.files) fs::remove(file);
    fs::remove(path);
  }
  fs::remove_all(dir);
  return status;
}
