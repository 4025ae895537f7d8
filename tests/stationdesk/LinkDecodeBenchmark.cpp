// Replays real recordings through the receiver stream and the reply parsers, without windows,
// and prints the decode rate and the CPU share of a 921600 baud link.

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/RealClock.h"
#include "stationdesk/core/CReceiverStream.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "stationdesk/core/link/StationdeskLinks.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

// A byte takes ten bits on the line, with its start and stop bit, which gives 92160 bytes per
// second.
constexpr double kLinkBytesPerSecond = 921600.0 / 10.0;

// Accepts each message and drops its content, so the benchmark measures the link code without a
// user interface. The counter is atomic because the sink is also handed to StationdeskLinks, which
// runs threads of its own.
class CountingSink : public ILinkSink {
 public:
  bool Post(LinkMessage) override {
    ++messages;
    return true;
  }
  void Send(LinkMessage) override { ++messages; }
  bool WindowExists(LinkTarget) const override { return true; }
  void RepaintPane(WatchPane) override {}
  void ShowMessageBox(const std::string&) override {}
  void UpdatePositionSummary(const NmeaSolution&) override {}
  std::atomic<uint64_t> messages{0};
};

// A file that cannot be opened gives an empty vector, which main reports as a missing fixture.
std::vector<uint8_t> Read(const char* name) {
  std::ifstream in(std::string(ZELMOR_FIXTURES "/") + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// User and system time of the whole process, over all its threads.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux lists each thread of the process as a directory named by its id; the names starting with a
// dot are not threads. If the directory cannot be opened, the set is empty.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ids.insert(entry->d_name);
    closedir(dir);
  }
  return ids;
}

// User and system time of one thread of this process, in seconds.
double ThreadCpuSeconds(const std::string& id) {
  std::ifstream in("/proc/self/task/" + id + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The thread name stands in parentheses and may itself hold spaces or a closing one, so the
  // fields are counted from the last parenthesis.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  if (fields.size() < 13) return 0;
  // The first field after the name is number 3 of the stat line, so indexes 11 and 12 are numbers
  // 14 and 15, user and system time in clock ticks.
  double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Sums the threads that are not in before. A thread that has ended is gone from the list along
// with its time, so both readings of an interval must be taken while the threads still run.
double LinkThreadsCpu(const std::set<std::string>& before) {
  double total = 0;
  for (const auto& id : ThreadIds())
    if (!before.count(id)) {
      total += ThreadCpuSeconds(id);
      if (std::getenv("BENCH_THREADS"))
        std::printf("  thread %s %.3f s\n", id.c_str(), ThreadCpuSeconds(id));
    }
  return total;
}

// Splits at either CR or LF, so a CR LF pair yields an empty piece that is skipped. The first
// character picks the parser; other lines count as NMEA only if their checksum holds, and the rest
// is dropped.
void RouteLines(const std::string& text, CReplyParser& parser) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty()) {
      if (line.front() == '#')
        parser.HandleAsciiLog(line);
      else if (line.front() == '<')
        parser.HandleAbbreviated(line);
      else if (CheckNmeaChecksum(line))
        parser.HandleNmea(line);
    }
    start = end + 1;
  }
}

// Replays the recording until at least 300 MiB are done and returns bytes per second. The
// recording must not be empty, or done would stay at 0 and the loop would not end; main makes sure
// of that.
double DecodeRate(const std::vector<uint8_t>& recording) {
  platform::RealClock clock;
  CountingSink sink;
  ReceiverState state;
  RecordingFlags recording_flags;
  recording_flags.enabled = false;
  CFrameDispatchTable table = MakeStationdeskFrameTable();
  CReceiverStream stream(LinkContextOn(sink, state, recording_flags, table, clock));
  CPaneRepaintRule repaints(sink, clock);
  CReplyParser parser(sink, state, clock, repaints, nullptr);

  constexpr size_t kChunk = 65536;
  const size_t target = 300u * 1024 * 1024;
  size_t done = 0;
  auto start = std::chrono::steady_clock::now();
  // The target is checked only between full passes, so more than 300 MiB may be decoded; the rate
  // uses the real count.
  while (done < target) {
    for (size_t at = 0; at < recording.size(); at += kChunk) {
      size_t count = std::min(kChunk, recording.size() - at);
      stream.OnBytes(std::span(recording.data() + at, count));
      RouteLines(stream.CollectLines(), parser);
      done += count;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(done) / seconds;
}

// The real serial worker and data thread on a pseudo-terminal while the simulator streams a
// recording at 921600 baud; the process CPU includes the simulator's own thread.
double MeasuredLinkCpuShare(const std::vector<uint8_t>& recording) {
  simulator::ReceiverSimulator sim;
  if (!sim.Start()) return -1;
  sim.SetBaud(921600);
  platform::RealClock clock;
  CountingSink sink;
  // Taken after the simulator has started and before the links exist, so that threads the links
  // create are the ones counted later.
  std::set<std::string> before = ThreadIds();
  StationdeskLinks links(sink, clock);
  links.recording.enabled = false;
  links.Serial().SetPort(sim.SlavePath(), 921600);
  // The port and the connect request are set before Start, so they are in place when the link
  // threads begin.
  links.requests.serialConnectRequest.Set();
  links.Start();
  while (!links.Serial().IsOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sim.StreamBytes(std::string(recording.begin(), recording.end()), true);
  // Leaves connecting and the first half second of streaming out of the measurement.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double cpuStart = CpuSeconds();
  double linkStart = LinkThreadsCpu(before);
  auto start = std::chrono::steady_clock::now();
  uint64_t sentStart = sim.BytesSent();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Both CPU readings come before the shutdown below, because stopped threads would no longer be
  // listed.
  double cpu = CpuSeconds() - cpuStart;
  double linkCpu = LinkThreadsCpu(before) - linkStart;
  uint64_t sent = sim.BytesSent() - sentStart;
  sim.StopStream();
  links.Shutdown();
  sim.Stop();
  std::printf("link: %.0f bytes/s streamed over the pseudo-terminal\n",
              static_cast<double>(sent) / wall);
  std::printf(
      "measured CPU of the serial worker and the data thread at 921600 baud: %.2f %% of one core\n",
      100.0 * linkCpu / wall);
  // This is the share of the whole process, simulator included; the share of the link threads
  // alone is only printed above.
  return 100.0 * cpu / wall;
}

}  // namespace

int main() {
  std::vector<uint8_t> recording;
  for (const char* name : {"obsmill/rcvr1_session.dat", "obsmill/multi_gnss_2023.bin",
                           "obsmill/rtcm3/gpsd_rtcm3-2.log", "stationdesk/gpsd_ublox-zed-f9p-nmea.log"}) {
    std::vector<uint8_t> part = Read(name);
    // Stops at the first missing recording, since a rate over only part of the mix could not be
    // compared with other runs.
    if (part.empty()) {
      std::fprintf(stderr, "missing fixture %s\n", name);
      return 1;
    }
    recording.insert(recording.end(), part.begin(), part.end());
  }
  double rate = DecodeRate(recording);
  std::printf("decode: %.1f MB/s (%.0f bytes/s) through the stream, frame dispatch and parsers\n",
              rate / 1e6, rate);
  // The time needed to decode one second of link data: at 92.16 MB/s, the 92160 bytes take a
  // thousandth of a second, or 0.1 %.
  std::printf("decode CPU share of a 921600 baud link: %.3f %% of one core\n",
              100.0 * kLinkBytesPerSecond / rate);
  double measured = MeasuredLinkCpuShare(recording);
  std::printf("measured process CPU at 921600 baud (receiver simulator included): %.2f %%\n",
              measured);
  return 0;
}
