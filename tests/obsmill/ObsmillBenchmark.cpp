// Prints Obsmill's two speed figures, each a ratio taken within one run:
// - the receiver-log conversion of a 24 h recording (the real multi-GNSS log's compressed range
//   epochs repeated at 1 Hz, 427 MB) against one pass that reads the same bytes and checks
//   every frame's CRC-32, with the peak memory after 1 h and after 24 h (flat when equal);
// - the silent command line on the real RTCM 3 stream against the library path, and against a
//   peer converter when OBSMILL_PEER_CONVERTER names one: its program and arguments, separated
//   by blanks, where {source} stands for the RTCM 3 file and {folder} for an empty folder.
// Times are CPU seconds (steadier than the clock on a busy machine); wall seconds beside them.
// Usage: obsmill_benchmark [hours]

#include "obsmill/ConversionRun.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/RealClock.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/obsmill/LogFrameBuilder.h"
#include "tests/obsmill/RinexLint.h"

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Frame = std::vector<uint8_t>;

const std::string kFixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/";

struct Cost {
  double cpu = 0.0;
  double wall = 0.0;
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of this process and its children, and the clock, spent by the work.
Cost Measure(const std::function<void()>& work) {
  const double cpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  work();
  Cost cost;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.cpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpu;
  return cost;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::vector<Frame> CompressedRangeFrames(const std::string& bytes) {
  std::vector<Frame> frames;
  size_t at = 0;
  while ((at = bytes.find("\xAA\x44\x12", at)) != std::string::npos && at + 10 <= bytes.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    const size_t length = p[3] + (p[8] | p[9] << 8) + 4;
    if (at + length > bytes.size()) break;
    if ((p[4] | p[5] << 8) == 140) frames.emplace_back(p, p + length);
    at += length;
  }
  return frames;
}

// Writes `epochs` one-second epochs from midnight of the log's day on, cycling through its
// compressed range frames (each with its time moved and its CRC renewed).
size_t BuildReceiverLog(const std::string& path, const std::vector<Frame>& frames, long epochs) {
  std::ofstream out(path, std::ios::binary);
  size_t bytes = 0;
  const uint16_t firstWeek = static_cast<uint16_t>(frames[0][14] | frames[0][15] << 8);
  uint32_t firstMs = 0;
  std::memcpy(&firstMs, &frames[0][16], 4);
  const uint64_t startMs = firstMs - firstMs % 86400000u;
  for (long i = 0; i < epochs; ++i) {
    Frame frame = frames[static_cast<size_t>(i) % frames.size()];
    const uint64_t ms = startMs + static_cast<uint64_t>(i) * 1000;
    const uint16_t week = static_cast<uint16_t>(firstWeek + ms / 604800000);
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

// The floor of any conversion: read the file once and check each frame's CRC-32.
size_t CheckEveryCrc(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> buffer(1 << 20);
  size_t held = 0;
  size_t good = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(buffer.data() + held),
            static_cast<std::streamsize>(buffer.size() - held));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    held += got;
    size_t at = 0;
    while (at + 10 <= held) {
      const uint8_t* p = buffer.data() + at;
      const size_t length = p[3] + (p[8] | p[9] << 8);
      if (at + length + 4 > held) break;
      uint32_t crc = 0;
      std::memcpy(&crc, p + length, 4);
      if (Crc32(p, length) == crc) ++good;
      at += length + 4;
    }
    std::memmove(buffer.data(), buffer.data() + at, held - at);
    held -= at;
  }
  return good;
}

// The other floor of any conversion: handing the system as many bytes as the RINEX files hold,
// in large writes, with no byte formatted.
void WriteBlankBytes(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  const std::string block(256 * 1024, ' ');
  for (size_t left = bytes; left > 0;) {
    const size_t now = left < block.size() ? left : block.size();
    out.write(block.data(), static_cast<std::streamsize>(now));
    left -= now;
  }
}

ConversionResult ConvertWithLibrary(const ConversionRequest& request) {
  LeapSecondCarry leap;
  return ConvertRecording(request, leap, nullptr, platform::RealClock());
}

void ReceiverLogFigures(const fs::path& dir, double hours) {
  const auto frames = CompressedRangeFrames(ReadFile(kFixtures + "multi_gnss_2023.bin"));
  const std::string source = (dir / "long.dat").string();
  std::printf("Receiver log (the real multi-GNSS log's epochs repeated at 1 Hz):\n");
  std::vector<double> lengths = {1.0};
  if (hours > 1.0) lengths.push_back(hours);
  double firstPeak = 0.0;
  double peak = 0.0;
  double ratio = 0.0;
  Cost crcFloor;
  Cost writeFloor;
  double writtenMegabytes = 0.0;
  for (const double h : lengths) {
    const size_t bytes = BuildReceiverLog(source, frames, static_cast<long>(h * 3600));
    size_t good = 0;
    Cost floor = Measure([&] { good = CheckEveryCrc(source); });
    const Cost again = Measure([&] { good = CheckEveryCrc(source); });
    if (again.cpu < floor.cpu) floor = again;
    ConversionRequest request;
    request.sourcePath = source;
    request.saveFolder = dir.string();
    request.stationName = "long";
    ConversionResult result;
    const Cost conversion = Measure([&] { result = ConvertWithLibrary(request); });
    peak = PeakMegabytes();
    if (firstPeak == 0.0) firstPeak = peak;
    ratio = conversion.cpu / floor.cpu;
    std::printf(
        "  %5.1f h, %6.1f MB, %zu frames: CRC pass %6.2f s (%6.2f s wall), conversion %6.2f s "
        "(%6.2f s wall), %7d epochs; peak memory %6.1f MB\n",
        h, bytes / 1e6, good, floor.cpu, floor.wall, conversion.cpu, conversion.wall,
        result.epochsWritten, peak);
    size_t written = 0;
    for (const auto& file : result.files) {
      written += fs::file_size(file);
      fs::remove(file);
    }
    const std::string blank = (dir / "blank.txt").string();
    writeFloor = Measure([&] { WriteBlankBytes(blank, written); });
    writtenMegabytes = written / 1e6;
    fs::remove(blank);
    fs::remove(source);
    crcFloor = floor;
  }
  std::printf("  ratio conversion / CRC pass at %.0f h: %.2f (goal: 2.0 at most)\n", lengths.back(),
              ratio);
  // Any conversion reads and checks the same bytes and hands the system its output: together
  // the lowest ratio that a conversion on one thread can reach.
  std::printf(
      "  writing its %.1f MB of RINEX text alone: %.2f s (%.2f s wall); CRC pass and writing "
      "together: ratio %.2f before any value is decoded or formatted\n",
      writtenMegabytes, writeFloor.cpu, writeFloor.wall,
      (crcFloor.cpu + writeFloor.cpu) / crcFloor.cpu);
  std::printf("  memory: %.1f MB after 1 h, %.1f MB after %.0f h (flat when equal)\n", firstPeak,
              peak, lengths.back());
}

// Runs a program with its output and errors read and dropped; its exit code, -1 when it could
// not start.
int RunQuietly(const std::vector<std::string>& arguments) {
  platform::Process process;
  platform::Process::Request request;
  request.arguments = arguments;
  request.output = platform::Process::Output::PipeWithErrors;
  if (!process.Start(request)) return -1;
  process.ReadAllOutput();
  return process.Wait();
}

// A receiver log of one frame: the start time the command line takes for an RTCM 3 source.
void WriteStartLog(const std::string& path, uint16_t week, uint32_t ms) {
  WriteBytes(path, RangeFrame(week, ms, {}));
}

std::vector<std::string> PeerArguments(const char* command, const std::string& source,
                                       const std::string& folder) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{source}", source},
                                      std::pair<std::string, std::string>{"{folder}", folder}}) {
      for (size_t at = word.find(mark); at != std::string::npos; at = word.find(mark))
        word.replace(at, mark.size(), value);
    }
    words.push_back(word);
  }
  return words;
}

void RtcmFigures(const fs::path& dir) {
  constexpr int kRuns = 20;
  const std::string source = kFixtures + "rtcm3/qzsl6tool_20221213-010900_oem729.rtcm";
  const std::string startLog = (dir / "start.dat").string();
  WriteStartLog(startLog, 2240, 176962000);
  const fs::path out = dir / "rtcm";
  const auto fresh = [&out] {
    fs::remove_all(out);
    fs::create_directories(out);
  };
  std::printf("RTCM 3 (the real MSM7 stream, %d conversions each):\n", kRuns);
  ConversionRequest request;
  request.sourcePath = source;
  request.saveFolder = out.string();
  request.stationName = "base";
  request.sourceFormat = SourceFormat::kRtcm3;
  request.startWeek = 2240;
  request.startSeconds = 176962.0;
  int failures = 0;
  const Cost library = Measure([&] {
    for (int i = 0; i < kRuns; ++i) {
      fresh();
      failures += ConvertWithLibrary(request).code != 0;
    }
  });
  const std::string obsmill = platform::JoinPath(platform::ProgramFolder(), "obsmill");
  const Cost commandLine = Measure([&] {
    for (int i = 0; i < kRuns; ++i) {
      fresh();
      failures += RunQuietly({obsmill, source, out.string(), startLog}) != 0;
    }
  });
  // What any program pays to start and end, here: the command line with no source to read.
  const Cost start = Measure([&] {
    for (int i = 0; i < kRuns; ++i) RunQuietly({obsmill, (dir / "none").string(), out.string()});
  });
  std::printf("  library path %.3f s (%.3f s wall), silent command line %.3f s (%.3f s wall)%s\n",
              library.cpu, library.wall, commandLine.cpu, commandLine.wall,
              failures > 0 ? "; SOME RUNS FAILED" : "");
  std::printf("  of which starting and ending the process: %.3f s (%.3f s wall)\n", start.cpu,
              start.wall);
  std::printf("  ratio command line / library path: %.2f (as fast as the library: 1.0)\n",
              commandLine.cpu / library.cpu);
  const char* peer = std::getenv("OBSMILL_PEER_CONVERTER");
  if (!peer || !*peer) {
    std::printf(
        "  no peer converter configured (OBSMILL_PEER_CONVERTER): Obsmill's own figures only\n");
    return;
  }
  int peerFailures = 0;
  const Cost peerCost = Measure([&] {
    for (int i = 0; i < kRuns; ++i) {
      fresh();
      peerFailures += RunQuietly(PeerArguments(peer, source, out.string())) != 0;
    }
  });
  std::printf("  peer converter %.3f s (%.3f s wall)%s\n", peerCost.cpu, peerCost.wall,
              peerFailures > 0 ? "; SOME PEER RUNS FAILED" : "");
  std::printf("  command line speed against the peer: %.2f x (goal: 2.5 x at least)\n",
              peerCost.cpu / commandLine.cpu);
  std::printf("  library path speed against the peer: %.2f x\n", peerCost.cpu / library.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
  const fs::path dir =
      fs::temp_directory_path() / ("obsmill_benchmark_" + std::to_string(getpid()));
  fs::create_directories(dir);
  RtcmFigures(dir);
  ReceiverLogFigures(dir, hours);
  fs::remove_all(dir);
  return 0;
}
