#include "platform/SerialPort.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"

namespace {

using platform::SerialPort;
using Status = SerialPort::Status;
using namespace std::chrono_literals;

// Both ends of a pseudo-terminal: the port opens the slave's path, the test plays the
// receiver on the master.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
    slavePath_ = ttyname(slave);
    close(slave);
  }
  ~PseudoTerminal() { CloseMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Send(const std::vector<uint8_t>& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::vector<uint8_t> Receive(std::size_t count) const {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
      pollfd entry{master_, POLLIN, 0};
      if (poll(&entry, 1, 2000) <= 0) break;
      uint8_t chunk[4096];
      const ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
  }
  speed_t Speed() const {
    termios settings{};
    tcgetattr(master_, &settings);
    return cfgetospeed(&settings);
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

std::vector<uint8_t> AllByteValues(std::size_t repeat) {
  std::vector<uint8_t> bytes(256 * repeat);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

std::vector<uint8_t> ReadAll(SerialPort& port, std::size_t count) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[1024];
  while (bytes.size() < count) {
    const SerialPort::Result result = port.Read(chunk, sizeof chunk, 2000);
    if (result.status != Status::Ok) break;
    bytes.insert(bytes.end(), chunk, chunk + result.count);
  }
  return bytes;
}

TEST(SerialPort, EveryByteValueGoesThroughBothWaysUnchanged) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 115200)) << port.LastError();

  // CR, LF, XON/XOFF, ^C and 0xFF must all pass: the port is raw, without flow control.
  const std::vector<uint8_t> in = AllByteValues(4);
  pty.Send(in);
  EXPECT_EQ(ReadAll(port, in.size()), in);

  const std::vector<uint8_t> out = AllByteValues(16);
  const SerialPort::Result written = port.Write(out.data(), out.size(), 2000);
  EXPECT_EQ(written.status, Status::Ok);
  EXPECT_EQ(written.count, out.size());
  EXPECT_EQ(pty.Receive(out.size()), out);
}

TEST(SerialPort, ReadTimesOutWhenNothingComes) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 9600));
  uint8_t byte = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(&byte, 1, 60).status, Status::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  EXPECT_EQ(port.Read(&byte, 1, 0).status, Status::TimedOut);
}

TEST(SerialPort, SecondOpenOfTheSamePortIsRefused) {
  PseudoTerminal pty;
  SerialPort first;
  SerialPort second;
  ASSERT_TRUE(first.Open(pty.SlavePath(), 115200));
  // The tests run as root too, where the terminal's own exclusive flag does not hold.
  EXPECT_FALSE(second.Open(pty.SlavePath(), 115200));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.LastFailedCall(), "flock()");
  EXPECT_EQ(second.LastError(), "Device or resource busy");
  first.Close();
  EXPECT_TRUE(second.Open(pty.SlavePath(), 115200)) << second.LastError();
}

TEST(SerialPort, BaudFromTheTableOnly) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 230400));
  EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B230400));
  for (const int baud : SerialPort::kBaudRates) {
    ASSERT_TRUE(port.SetBaud(baud)) << baud;
  }
  EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B921600));
  EXPECT_FALSE(port.SetBaud(4800));
  EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B921600));
  SerialPort other;
  EXPECT_FALSE(other.Open(pty.SlavePath(), 12345));
  EXPECT_FALSE(other.IsOpen());
}

TEST(SerialPort, ClosingTheFarSideIsReportedOnceAndForAll) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 115200));
  pty.CloseMaster();
  uint8_t buffer[16];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 5000).status, Status::HungUp);
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 5000).status, Status::HungUp);
  // Either read waiting for its timeout would take 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "a hang-up must not wait";
  const uint8_t command[] = {'l', 'o', 'g', '\r', '\n'};
  EXPECT_EQ(port.Write(command, sizeof command, 1000).status, Status::HungUp);
  EXPECT_FALSE(port.LastError().empty());
}

TEST(SerialPort, PurgeDropsWaitingInput) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 115200));
  pty.Send({'s', 't', 'a', 'l', 'e'});
  pollfd entry{-1, 0, 0};
  poll(&entry, 0, 50);  // let the bytes arrive
  EXPECT_TRUE(port.Purge());
  uint8_t byte = 0;
  EXPECT_EQ(port.Read(&byte, 1, 50).status, Status::TimedOut);
}

TEST(SerialPort, ModemLinesAreAcceptedOnAPseudoTerminal) {
  PseudoTerminal pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath(), 115200));
  EXPECT_TRUE(port.SetDtr(true));
  EXPECT_TRUE(port.SetRts(false));
}

TEST(SerialPort, FailuresCarryTheCallAndTheSystemText) {
  SerialPort port;
  EXPECT_FALSE(port.Open("/dev/no-such-port", 115200));
  EXPECT_EQ(port.LastFailedCall(), "open()");
  EXPECT_EQ(port.LastError(), "No such file or directory");

  TempFolder folder;
  folder.Write("plain-file", "x");
  EXPECT_FALSE(port.Open(folder.File("plain-file"), 115200));
  EXPECT_EQ(port.LastFailedCall(), "tcgetattr()");

  uint8_t byte = 0;
  EXPECT_EQ(port.Read(&byte, 1, 0).status, Status::Failed);
}

TEST(SerialPort, ListsOpenableDevicesByIdFirstWithoutRepeats) {
  PseudoTerminal usb0, usb10, acm0, busy;
  TempFolder dev;
  std::filesystem::create_directories(dev.File("serial/by-id"));
  std::filesystem::create_symlink(usb0.SlavePath(), dev.File("ttyUSB0"));
  std::filesystem::create_symlink(usb10.SlavePath(), dev.File("ttyUSB10"));
  std::filesystem::create_symlink(acm0.SlavePath(), dev.File("ttyACM0"));
  std::filesystem::create_symlink(busy.SlavePath(), dev.File("ttyS0"));
  std::filesystem::create_symlink("/dev/no-such-port", dev.File("ttyUSB2"));
  std::filesystem::create_symlink(usb0.SlavePath(),
                                  dev.File("serial/by-id/usb-Maker_Receiver-if00"));
  dev.Write("ttyUSBx", "");
  dev.Write("console", "");

  SerialPort holder;
  ASSERT_TRUE(holder.Open(dev.File("ttyS0"), 115200));
  EXPECT_EQ(SerialPort::ListPorts(dev.Path()),
            (std::vector<std::string>{dev.File("serial/by-id/usb-Maker_Receiver-if00"),
                                      dev.File("ttyUSB10"), dev.File("ttyACM0")}));
}

TEST(SerialPort, ListWithoutDevicesIsEmpty) {
  TempFolder dev;
  EXPECT_TRUE(SerialPort::ListPorts(dev.Path()).empty());
}

}  // namespace
