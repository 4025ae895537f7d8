// Downloads a file from the simulator at a line rate and prints the file bytes per second
// against what the line carries (rate / 10 bytes a second), then the same with a stall in the
// middle, to show how much a resume sends again.
//
// download_benchmark [megabytes at 921600] [megabytes at 115200]   (default 10 and 1)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/common/TempFolder.h"
#include "tests/stationdesk/DownloadRig.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

struct Run {
  bool ok = false;
  double seconds = 0;
  uint64_t lineBytes = 0;
};

Run Download(int baud, uint64_t size, std::optional<uint64_t> stallAt) {
  TempFolder tmp;
  std::string receiverFolder = tmp / "receiver", downloadFolder = tmp / "download";
  std::filesystem::create_directories(receiverFolder);
  std::filesystem::create_directories(downloadFolder);
  std::string data(size, '\0');
  std::mt19937 random(42);
  for (char& c : data) c = static_cast<char>(random());
  std::ofstream(receiverFolder + "/0115abc.dat", std::ios::binary) << data;

  simulator::ReceiverSimulator sim;
  if (!sim.Start()) return {};
  sim.SetBaud(baud);
  simulator::DownloadProtocolHandler::Options options;
  options.stallAt = stallAt;
  sim.AddHandler(std::make_shared<simulator::DownloadProtocolHandler>(receiverFolder, options));
  DownloadRig rig(downloadFolder, tmp / "zelmor.ini");
  if (!rig.Connect(sim.SlavePath(), baud)) return {};
  rig.OnWindow([](DownloadController& c) { c.Refresh(); });
  if (!rig.WaitFor([&] { return rig.RowCount() == 1; }, std::chrono::seconds(10))) return {};
  rig.OnWindow([](DownloadController& c) { c.MutableRows()[0].checked = true; });
  uint64_t sentBefore = sim.BytesSent();
  auto start = std::chrono::steady_clock::now();
  rig.OnWindow([](DownloadController& c) { c.OnDownloadClicked(); });
  double limit = 3.0 * static_cast<double>(size) / (baud / 10.0) + 30;
  Run run;
  run.ok = rig.WaitFor(
      [&] { return rig.HasStatus(DownloadStatus::Ok, downloadFolder + "/0115abc.dat"); },
      std::chrono::seconds(static_cast<int>(limit)));
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.lineBytes = sim.BytesSent() - sentBefore;
  run.ok = run.ok && ReadFile(downloadFolder + "/0115abc.dat") == data;
  return run;
}

void Report(int baud, uint64_t size, const char* what, const Run& run) {
  double lineRate = baud / 10.0;
  double fileRate = static_cast<double>(size) / run.seconds;
  std::printf(
      "%-7d %-16s %6.2f MB  %s  %8.1f s  %9.0f B/s file  %7.0f B/s line  %5.1f %%  line bytes / "
      "file bytes %.4f\n",
      baud, what, static_cast<double>(size) / 1e6, run.ok ? "identical" : "FAILED   ", run.seconds,
      fileRate, lineRate, 100.0 * fileRate / lineRate,
      static_cast<double>(run.lineBytes) / static_cast<double>(size));
}

}  // namespace

int main(int argc, char** argv) {
  double fast = argc > 1 ? std::atof(argv[1]) : 10;
  double slow = argc > 2 ? std::atof(argv[2]) : 1;
  std::printf(
      "baud    run              size        result      time       file rate      line rate  "
      "share\n");
  for (auto [baud, megabytes] : {std::pair{921600, fast}, std::pair{115200, slow}}) {
    auto size = static_cast<uint64_t>(megabytes * 1e6);
    if (size == 0) continue;
    Report(baud, size, "straight", Download(baud, size, std::nullopt));
    // A silent receiver half-way: the 3 s watchdog, four stops, the resume from the bytes held.
    Report(baud, size, "stall half-way", Download(baud, size, size / 2));
  }
  return 0;
}
