// Stationdesk's CPU share while the bundled demo streams at its real pace: the receiver
// simulator on a pseudo-terminal at 19200 baud, the real serial link, data thread, panes and map
// page in the main window. Prints the share of one core of this process and of the web engine's
// processes. Run under a display (scripts/with-display.sh).

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>
#include <csignal>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Paths.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/views/CTrajectoryView.h"
#include "stationdesk/views/CtestView.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The simulator paces its stream at this rate and the connect page is given the same number, so
// both ends of the pseudo-terminal agree.
constexpr int kBaud = 19200;
constexpr auto kWarmUp = std::chrono::seconds(4);
constexpr auto kMeasured = std::chrono::seconds(20);

// The machine's one-minute load average.
double LoadAverage() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : -1;
}

// RUSAGE_SELF covers all threads of this process, but not its children. Seconds and microseconds
// are summed apart: 3 s user and 1 s system with 500000 and 250000 microseconds give 4.75.
double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ProcessTimes {
  int parent = 0;
  double cpuSeconds = 0;
};

// Every process's parent and user plus system time, from /proc.
std::map<int, ProcessTimes> AllProcesses() {
  std::map<int, ProcessTimes> all;
  DIR* dir = opendir("/proc");
  if (!dir) return all;
  while (dirent* entry = readdir(dir)) {
    // Names that are not numbers, such as "self", turn into 0 and are skipped.
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or parentheses, so
    // splitting starts after the last one. A process that ended since the directory was read
    // leaves an empty string, finds no parenthesis and is skipped.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    ProcessTimes times;
    double ticks = 0;
    // Counting starts at the state letter as 0, which puts the parent at 1, user time at 11 and
    // system time at 12.
    for (int i = 0; fields >> field; ++i) {
      if (i == 1) times.parent = std::atoi(field.c_str());
      if (i == 11 || i == 12) ticks += std::atof(field.c_str());
      if (i == 12) break;
    }
    // The kernel reports clock ticks: at 100 ticks a second, 250 user and 50 system ticks make 3.0
    // seconds.
    times.cpuSeconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    all[pid] = times;
  }
  closedir(dir);
  return all;
}

// The web engine's processes are this process's descendants, the receiver's aside.
double DescendantCpuSeconds(int receiver) {
  const std::map<int, ProcessTimes> all = AllProcesses();
  // Climbs from a process towards its ancestors until it meets a child of this process. If this
  // process is 10, then 30 with parent 20 counts when 20 has parent 10. Meeting the receiver on
  // the way rejects the process, so the receiver's own children are left out too. The depth limit
  // ends the climb even if the parent links, read at slightly different moments, do not lead to a
  // root.
  std::function<bool(int)> descends = [&](int pid) {
    for (int depth = 0; depth < 8; ++depth) {
      auto it = all.find(pid);
      if (it == all.end() || pid == receiver) return false;
      if (it->second.parent == getpid()) return true;
      pid = it->second.parent;
    }
    return false;
  };
  double total = 0;
  for (const auto& [pid, times] : all)
    if (descends(pid)) total += times.cpuSeconds;
  return total;
}

// The simulator in a child process: it reports its pseudo-terminal and the bytes it sent through
// a pipe, and ends when the pipe to it closes.
class ReceiverProcess {
 public:
  // Forks the simulator and blocks until it reports its terminal's path. False means that there is
  // no usable path; a child already forked is then still ended by the destructor.
  bool Start() {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return false;
    child_ = fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      close(toParent[0]);
      close(toChild[1]);
      RunChild(toParent[1], toChild[0]);
      // _exit skips the exit handlers and buffered output that the child copied from its parent.
      _exit(0);
    }
    // With the parent's copy of the write end closed, a child that fails before reporting a path
    // gives fgets an end of file instead of a wait without end.
    close(toParent[1]);
    close(toChild[0]);
    fromChild_ = fdopen(toParent[0], "r");
    toChild_ = toChild[1];
    char path[256] = {};
    if (!fromChild_ || !std::fgets(path, sizeof path, fromChild_)) return false;
    path_ = path;
    while (!path_.empty() && path_.back() == '\n') path_.pop_back();
    return !path_.empty();
  }
  const std::string& SlavePath() const { return path_; }
  int Pid() const { return child_; }
  // Asks the child for its byte count.
  uint64_t BytesSent() {
    if (write(toChild_, "?", 1) != 1) return 0;
    char line[64] = {};
    if (!std::fgets(line, sizeof line, fromChild_)) return 0;
    return std::strtoull(line, nullptr, 10);
  }
  // May be called repeatedly: child_ goes back to 0, so the destructor does nothing after an
  // explicit call. waitpid reaps the child, so no zombie is left.
  void Stop() {
    if (child_ <= 0) return;
    close(toChild_);
    // The web engine's processes inherited the pipe, so its end never reaches the child.
    kill(child_, SIGTERM);
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = 0;
  }
  ~ReceiverProcess() { Stop(); }

 private:
  static void RunChild(int out, int in) {
    simulator::ReceiverSimulator receiver;
    std::string error;
    if (!receiver.Start(&error)) {
      std::fprintf(stderr, "simulator: %s\n", error.c_str());
      return;
    }
    receiver.SetBaud(kBaud);
    receiver.SetPacing(true);
    receiver.StreamFile(ZELMOR_FIXTURES "/stationdesk/gpsd_ublox-zed-f9p-nmea.log", true);
    std::string path = receiver.SlavePath() + "\n";
    // The path goes out last, so Start() returns in the parent only after the stream has been
    // requested.
    if (write(out, path.data(), path.size()) < 0) return;
    char request;
    // Blocking here keeps the receiver object alive between requests.
    while (read(in, &request, 1) == 1) {
      std::string count = std::to_string(receiver.BytesSent()) + "\n";
      if (write(out, count.data(), count.size()) < 0) break;
    }
    receiver.Stop();
  }

  pid_t child_ = 0;
  FILE* fromChild_ = nullptr;
  int toChild_ = -1;
  std::string path_;
};

// Runs the window library's loop, idle handling included, for a while.
void RunFor(std::chrono::milliseconds time) {
  // The one-shot timer ends the loop from within, so a handler that is still running delays the
  // return beyond the time asked for.
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
  timer.StartOnce(static_cast<int>(time.count()));
  loop.Run();
}

// Checks the condition about every 100 ms while events keep flowing, and once more at the end. A
// condition that already holds costs no wait.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) RunFor(std::chrono::milliseconds(100));
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  // The receiver is a process of its own, so that its time is not counted as Stationdesk's.
  ReceiverProcess receiver;
  // The fork comes before the window library starts, so the child inherits no display connection.
  if (!receiver.Start()) return 1;
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display: run under scripts/with-display.sh\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  // The process id keeps simultaneous runs apart. The variables below are set before the session's
  // paths are worked out, so whatever resolves them from then on lands in this folder.
  const fs::path temp = fs::temp_directory_path() / ("stationdesk-cpu-" + std::to_string(getpid()));
  fs::create_directories(temp);
  ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
  ::setenv("HOME", temp.c_str(), 1);

  int status = 0;
  {
    // The enclosing block destroys the session before the receiver stops and the window library is
    // cleaned up.
    StationdeskSession session(platform::SettingsFilePath(), platform::ProgramFolder(),
                               platform::DataFolder());
    auto* frame = new CMainFrame(session);
    frame->SetSize(1600, 1000);
    frame->Show();
    session.StartDataThread();
    RunUntil([&] { return frame->MapView().Document().pageLoaded; }, std::chrono::seconds(30));
    std::fprintf(stderr, "start page loaded\n");
    frame->MapView().OnGoogleMap();
    RunUntil([&] { return frame->MapView().Document().pageLoaded; }, std::chrono::seconds(30));
    CPageConnect& page = frame->ConfigDialog().PageConnect();
    // Fills in the connect page and applies it, so the link is opened through the dialog's own
    // code. The casts require both ids to belong to combo boxes.
    static_cast<wxComboBox*>(page.FindWindow(IDC_PORT))->SetValue(receiver.SlavePath());
    static_cast<wxComboBox*>(page.FindWindow(IDC_BAUD))->SetValue(std::to_string(kBaud));
    page.OnApply();
    std::fprintf(stderr, "map page loaded, link requested\n");
    // Keeps the cost of loading pages and opening the link out of the measured span.
    RunFor(kWarmUp);

    std::fprintf(stderr, "measuring\n");
    const size_t trackBefore = frame->Trajectory().Model().Track().size();
    // Both figures are running totals, so only their growth over the span counts.
    const double ownBefore = OwnCpuSeconds(), webBefore = DescendantCpuSeconds(receiver.Pid());
    const double loadBefore = LoadAverage();
    const auto start = Clock::now();
    RunFor(kMeasured);
    const double loadAfter = LoadAverage();
    // The real elapsed time is the divisor, since the loop can run longer than kMeasured.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double own = OwnCpuSeconds() - ownBefore,
                 web = DescendantCpuSeconds(receiver.Pid()) - webBefore;
    const size_t fixes = frame->Trajectory().Model().Track().size() - trackBefore;
    std::printf("%.1f s at %d baud: %zu fixes reached the track\n", wall, kBaud, fixes);
    // A share measured while no fix arrived says nothing about streaming, so the run fails.
    if (fixes == 0) status = 1;
    session.links.StopSerialLink();
    frame->Close();
    // wxWidgets puts off deleting a closed top-level window until idle time, so idle handling runs
    // here, while the session given to the frame still exists.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::printf("web process: %.1f %%\n", web / wall * 100);
    // CPU seconds over wall seconds: 2 s used in 20 s is 10 %. Several busy threads can push it
    // past 100.
    std::printf("cpu share of one core: %.1f %% at load average %.1f to %.1f on %ld cores\n",
                own / wall * 100, loadBefore, loadAfter, sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
  }
  receiver.Stop();
  wxTheApp->OnExit();
  wxEntryCleanup();
  std::error_code ignored;
  // The error_code overload does not throw on a file system error, so leftovers cannot change the
  // exit status.
  fs::remove_all(temp, ignored);
  return status;
}
