/*
 * Drives a serial port through a non-blocking descriptor, with poll() doing the waiting so that
 * each transfer keeps to a deadline. Open locks and configures the device, and fd_ stays -1 until
 * that has succeeded. Failures pass through Fail, which stores the call and the error for later
 * questions. Once a transfer finds the device gone, hungUp_ makes further reads and writes return
 * HungUp at once, until the port is closed or opened again. ListPorts works apart from this state
 * and probes which devices could be opened now.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/ErrorText.h"

namespace platform {
namespace {

struct BaudCode {
  int baud;
  speed_t code;
};

constexpr BaudCode kBaudCodes[] = {
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Only the rates in the table are accepted; for others code is left unset, so callers must check
// the result before using it.
bool SpeedCodeOf(int baud, speed_t& code) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.baud == baud) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

// Errors that mean the device itself is gone (unplugged, or the far side of a pseudo-terminal
// closed), as opposed to one call going wrong.
bool MeansDeviceGone(int errorNumber) {
  return errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV;
}

using Deadline = std::chrono::steady_clock::time_point;

// A negative timeout counts as 0, which checks once without waiting.
Deadline DeadlineAfter(int timeoutMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
}

int MillisecondsLeft(Deadline deadline) {
  // Rounded up, so 0.4 ms left becomes 1: rounding down would give poll() a 0 and report a timeout
  // too early. A deadline already past gives 0, since a negative value would make poll() wait
  // forever.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// poll() for one descriptor that carries on through signals until the deadline.
int PollUntil(int fd, short events, Deadline deadline, short& revents) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
    // The time left is worked out anew on each pass, so repeated signals cannot stretch the wait.
    if (ready < 0 && errno == EINTR) continue;
    revents = entry.revents;
    return ready;
  }
}

int OpenDevice(const std::string& path) {
  // O_NOCTTY keeps the port from becoming our controlling terminal. O_NONBLOCK keeps open() from
  // waiting for a carrier and lets reads and writes return instead of blocking past their
  // deadline.
  return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// A device that another process holds (our lock, or the port busy) is not offered.
bool CanOpenNow(const std::string& path) {
  const int fd = OpenDevice(path);
  if (fd < 0) return false;
  termios settings{};
  // tcgetattr fails for entries that are no working terminal. The lock ends with the close, so the
  // answer holds only for this moment.
  const bool usable = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return usable;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? path : canonical.string();
}

// "ttyUSB12" → 12 for prefix "ttyUSB"; -1 when the rest is not a number.
long DeviceNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long number = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // The bound is tested before the next digit is added, so a long run of digits cannot overflow
    // number.
    if (name[i] < '0' || name[i] > '9' || number > 1000000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error argument a folder that is missing or unreadable gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

SerialPort::~SerialPort() {
  Close();
}

std::string SerialPort::LastOpenFailure() const {
  return SerialFailureReason(openedPath_, lastErrorNumber_);
}

namespace {

constexpr const char* kUsualSerialGroup = "dialout";

// The group that owns the device, when it is one a user can be put in.
std::string DeviceGroup(const std::string& devicePath) {
  struct stat info {};
  // A device that cannot be examined, or that belongs to group 0 (root), falls back to the usual
  // group.
  if (::stat(devicePath.c_str(), &info) != 0 || info.st_gid == 0) return kUsualSerialGroup;
  struct group entry {};
  struct group* found = nullptr;
  char buffer[1024];
  if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
    return kUsualSerialGroup;
  return found->gr_name;
}

}  // namespace

std::string SerialFailureReason(const std::string& devicePath, int errorNumber) {
  std::string reason = ErrorText(errorNumber);
  if (errorNumber == EACCES || errorNumber == EPERM)
    reason += ". A serial port needs the user in its group (" + DeviceGroup(devicePath) +
              "): add the user to it and log in again";
  return reason;
}

// Returns false so that callers can record a failure and return it in one statement.
bool SerialPort::Fail(const char* call, int errorNumber) {
  lastFailedCall_ = call;
  lastError_ = ErrorText(errorNumber);
  lastErrorNumber_ = errorNumber;
  return false;
}

SerialPort::Result SerialPort::Failure(const char* call, int errorNumber, std::size_t count) {
  Fail(call, errorNumber);
  return Result{Status::Failed, count};
}

SerialPort::Result SerialPort::HangUp(std::size_t count) {
  // The error is recorded only when the hang-up is first noticed.
  if (!hungUp_) {
    hungUp_ = true;
    Fail("poll()", ENODEV);
  }
  return Result{Status::HungUp, count};
}

bool SerialPort::Open(const std::string& devicePath, int baud) {
  Close();
  // Set before the first check, so that LastOpenFailure can name the device when opening fails.
  openedPath_ = devicePath;
  speed_t speed;
  if (!SpeedCodeOf(baud, speed)) return Fail("cfsetspeed()", EINVAL);
  const int fd = OpenDevice(devicePath);
  if (fd < 0) return Fail("open()", errno);
  // The callers' errno is read as an argument before close() runs, which could change it.
  const auto giveUp = [&](const char* call, int errorNumber) {
    ::close(fd);
    return Fail(call, errorNumber);
  };
  // TIOCEXCL keeps other users out but not root; the lock keeps out everyone who asks for it,
  // which every program of the suite does.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means that someone else holds the lock, and EBUSY gives that a fitting error
    // text.
    return giveUp("flock()", errno == EWOULDBLOCK ? EBUSY : errno);
  }
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return giveUp("tcgetattr()", errno);
  ::ioctl(fd, TIOCEXCL);
  ::cfmakeraw(&settings);
  // Leaves eight data bits, no parity, one stop bit and no hardware flow control. CSIZE is a mask
  // over the size bits and must be cleared before CS8 is set. CLOCAL ignores the modem's carrier
  // line and CREAD enables the receiver.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read takes what has arrived and returns at once; the waiting is left to
  // poll().
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) {
    return giveUp("cfsetspeed()", errno);
  }
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return giveUp("tcsetattr()", errno);
  ::tcflush(fd, TCIOFLUSH);
  // Stored only after the last step that can fail, so a failed Open leaves the port closed. The
  // flush before it drops bytes that arrived under the old settings.
  fd_ = fd;
  hungUp_ = false;
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive flag belongs to the terminal, not to this descriptor: clear it, or a
  // pseudo-terminal that someone else keeps open would stay barred.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  hungUp_ = false;
}

bool SerialPort::SetBaud(int baud) {
  if (fd_ < 0) return Fail("tcsetattr()", EBADF);
  speed_t speed;
  if (!SpeedCodeOf(baud, speed)) return Fail("cfsetspeed()", EINVAL);
  // The current settings are fetched first so that only the speed changes.
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) return Fail("tcgetattr()", errno);
  if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) {
    return Fail("cfsetspeed()", errno);
  }
  if (::tcsetattr(fd_, TCSANOW, &settings) != 0) return Fail("tcsetattr()", errno);
  return true;
}

// Returns as soon as some bytes are there, without filling the buffer. size must be above 0,
// because a read of no bytes returns 0, which is taken for a hang-up.
SerialPort::Result SerialPort::Read(uint8_t* buffer, std::size_t size, int timeoutMs) {
  if (fd_ < 0) return Failure("read()", EBADF, 0);
  if (hungUp_) return Result{Status::HungUp, 0};
  const Deadline deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    short revents = 0;
    const int ready = PollUntil(fd_, POLLIN, deadline, revents);
    if (ready < 0) return Failure("poll()", errno, 0);
    if (ready == 0) return Result{Status::TimedOut, 0};
    if (revents & POLLNVAL) return Failure("poll()", EBADF, 0);
    // When POLLIN comes together with POLLHUP, the bytes still waiting are read first and the
    // hang-up is reported by a later pass or call.
    if (!(revents & POLLIN)) return HangUp(0);  // POLLHUP or POLLERR alone
    const ssize_t got = ::read(fd_, buffer, size);
    if (got > 0) return Result{Status::Ok, static_cast<std::size_t>(got)};
    // poll() has just reported input, so an empty read means the end of the line.
    if (got == 0) return HangUp(0);
    if (errno == EINTR || errno == EAGAIN) continue;
    if (MeansDeviceGone(errno)) return HangUp(0);
    return Failure("read()", errno, 0);
  }
}

// Tries to write first and waits only when the driver takes nothing. The count is right on failure
// too: if 64 of 100 bytes were taken before the time ran out, the result is TimedOut with 64. Ok
// means that the driver has accepted the bytes, not that they have been sent.
SerialPort::Result SerialPort::Write(const uint8_t* data, std::size_t size, int timeoutMs) {
  if (fd_ < 0) return Failure("write()", EBADF, 0);
  if (hungUp_) return Result{Status::HungUp, 0};
  const Deadline deadline = DeadlineAfter(timeoutMs);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(fd_, data + done, size - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && MeansDeviceGone(errno)) return HangUp(done);
    if (written < 0 && errno != EAGAIN) return Failure("write()", errno, done);
    short revents = 0;
    const int ready = PollUntil(fd_, POLLOUT, deadline, revents);
    if (ready < 0) return Failure("poll()", errno, done);
    if (ready == 0) {
      // Recorded as an error here, while a read that times out leaves the last error as it was.
      Fail("write()", ETIMEDOUT);
      return Result{Status::TimedOut, done};
    }
    if (revents & (POLLHUP | POLLERR)) return HangUp(done);
  }
  return Result{Status::Ok, done};
}

// Drops both the bytes received but not yet read and those written but not yet sent.
bool SerialPort::Purge() {
  if (fd_ < 0) return Fail("tcflush()", EBADF);
  if (::tcflush(fd_, TCIOFLUSH) != 0) return Fail("tcflush()", errno);
  return true;
}

bool SerialPort::SetModemLine(int line, bool on) {
  if (fd_ < 0) return Fail("ioctl()", EBADF);
  // TIOCMBIS sets and TIOCMBIC clears just the bits in line, so the other modem lines keep their
  // state.
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
  if (errno == ENOTTY || errno == EINVAL) return true;  // no modem lines (pseudo-terminal)
  return Fail("ioctl()", errno);
}

bool SerialPort::SetDtr(bool on) {
  return SetModemLine(TIOCM_DTR, on);
}

bool SerialPort::SetRts(bool on) {
  return SetModemLine(TIOCM_RTS, on);
}

std::vector<std::string> SerialPort::ListPorts(const std::string& deviceFolder) {
  std::vector<std::string> ports;
  std::set<std::string> named;
  const std::string byId = deviceFolder + "/serial/by-id";
  for (const std::string& name : SortedEntries(byId)) {
    const std::string path = byId + "/" + name;
    if (!CanOpenNow(path)) continue;
    ports.push_back(path);
    // The by-id names are links; their resolved paths keep the same device from being listed again
    // under its plain name.
    named.insert(CanonicalPath(path));
  }
  const std::vector<std::string> devices = SortedEntries(deviceFolder);
  for (const std::string prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    std::vector<std::pair<long, std::string>> numbered;
    for (const std::string& name : devices) {
      const long number = DeviceNumber(name, prefix);
      if (number >= 0) numbered.emplace_back(number, deviceFolder + "/" + name);
    }
    // Sorting by number puts ttyUSB2 before ttyUSB10, which sorting by name would reverse.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, path] : numbered) {
      // Devices already listed are ruled out first, so they are not opened a second time.
      if (!named.count(CanonicalPath(path)) && CanOpenNow(path)) ports.push_back(path);
    }
  }
  return ports;
}

}  // namespace platform
