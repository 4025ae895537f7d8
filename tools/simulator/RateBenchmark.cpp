// receiver-sim-rate: prints the byte rate a program sees from the simulator's stream at each
// line rate, beside the rate the line would carry (baud / 10).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/SerialPort.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

constexpr double kSecondsPerRate = 1.0;

// The stream is loaded before Start, so it is waiting when the port opens. The port is declared
// after the simulator and therefore closes first.
double MeasuredRate(int baud) {
  simulator::ReceiverSimulator sim;
  sim.SetBaud(baud);
  // At 115200 baud this is 11520 bytes, one second of line time.
  const size_t size = static_cast<size_t>(baud / 10 * kSecondsPerRate);
  sim.StreamBytes(std::string(size, 'x'), false);
  std::string error;
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "receiver-sim-rate: %s\n", error.c_str());
    return 0;
  }
  platform::SerialPort port;
  if (!port.Open(sim.SlavePath(), baud)) {
    std::fprintf(stderr, "receiver-sim-rate: %s\n", port.LastError().c_str());
    return 0;
  }
  uint8_t buffer[4096];
  size_t got = 0;
  const auto start = std::chrono::steady_clock::now();
  // A read that ends in another status stops the loop, and the rate then comes from the bytes
  // received so far.
  while (got < size) {
    const auto result = port.Read(buffer, sizeof buffer, 1000);
    if (result.status != platform::SerialPort::Status::Ok) break;
    got += result.count;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seconds > 0 ? got / seconds : 0;
}

}  // namespace

int main() {
  // A rate whose set-up failed still gets its row, with 0 received, and the remaining rates are
  // measured.
  for (int baud : platform::SerialPort::kBaudRates) {
    const double rate = MeasuredRate(baud);
    std::printf("%7d baud: line %7d B/s, received %9.0f B/s (%.1f%%)\n", baud, baud / 10, rate,
                100.0 * rate / (baud / 10));
  }
  return 0;
}
