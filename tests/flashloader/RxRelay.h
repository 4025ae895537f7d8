#pragma once
// Runs lrzsz's rx on pipes behind a relay that owns the master of a pseudo-terminal, so that
// the program under test opens the slave as its serial port. rx flushes its terminal as it
// exits, and on a pseudo-terminal of its own it lost its last ACK now and then; on pipes it
// does not, and the relay keeps the master open until it is destroyed. It holds the slave open
// too, so that the master never reports a hang-up while the program has the port closed, and its
// thread sleeps in poll() until there are bytes to carry or it is told to stop.

#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

namespace flashloader::testing {

class RxRelay {
 public:
  RxRelay();
  ~RxRelay();
  RxRelay(const RxRelay&) = delete;
  RxRelay& operator=(const RxRelay&) = delete;

  bool Ready() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  // Starts rx with these options (after "rx") in `folder`, receiving into `fileName`.
  bool StartRx(const std::vector<std::string>& options, const std::string& folder,
               const std::string& fileName);
  // rx's exit code, waiting at most timeoutMs; -1 when it has not ended.
  int WaitRx(int timeoutMs);
  // Puts bytes on the port as if rx had sent them (before rx runs).
  bool Inject(const std::string& bytes);

 private:
  void Relay();

  int master_ = -1;
  int slave_ = -1;
  int stopRead_ = -1;
  int stopWrite_ = -1;
  std::string slavePath_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
  int toRx_ = -1;
  int fromRx_ = -1;
  std::thread relay_;
};

}  // namespace flashloader::testing
