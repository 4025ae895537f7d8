// Sends a 4 MB file to the simulator's boot loader over a pseudo-terminal whose line rate the
// simulator holds at 460800 baud, and prints the file bytes per second against the line rate.
// Usage: flashloader-benchmark [megabytes]

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/CSerialEngine.h"
#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ReceiverSimulator.h"

#include "tests/common/TempFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr int kTransferBaud = 460800;
constexpr int kTransferBaudIndex = 3;

struct Watch {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  static void Callback(void* context, const uint8_t* data, size_t count) {
    auto* self = static_cast<Watch*>(context);
    std::lock_guard lock(self->mutex);
    self->bytes.append(reinterpret_cast<const char*>(data), count);
    self->arrived.notify_all();
  }
  // True once `text` has arrived, at the latest after `limit`.
  bool WaitFor(std::string_view text, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, limit, [&] { return bytes.find(text) != std::string::npos; });
  }
};

int Fail(const char* what) {
  std::fprintf(stderr, "benchmark: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
  const size_t size = megabytes * 1024 * 1024;
  // Removed on every way out, the early failures included.
  const TempFolder folder;
  const std::string path = folder / "update.bin";
  {
    std::ofstream file(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) file.put(static_cast<char>((i * 37) & 0xFF));
  }

  simulator::BootLoaderMode::Options options;
  options.normalBaud = 115200;
  options.requestInterval = 20ms;
  options.progressStep = 10ms;
  auto bootLoader = std::make_shared<simulator::BootLoaderMode>(options);
  simulator::ReceiverSimulator sim;
  sim.AddHandler(bootLoader);
  bootLoader->Install(sim);
  sim.SetRequireMatchingBaud(true);
  std::string error;
  if (!sim.Start(&error)) return Fail(error.c_str());

  flashloader::CSerialEngine engine;
  Watch watch;
  engine.SetPort(sim.SlavePath(), 115200);
  if (!engine.Open()) return Fail("cannot open the pseudo-terminal");
  const std::string reset = "freset updatefirmware\r\n";
  engine.Send(reinterpret_cast<const uint8_t*>(reset.data()), reset.size());
  if (!bootLoader->WaitForState(simulator::BootLoaderMode::State::BootLoader, 5s))
    return Fail("the boot loader did not start");
  engine.SetRxCallback(&watch, Watch::Callback);
  const auto handshake = flashloader::BuildHandshakeBuffer(
      kTransferBaudIndex, static_cast<uint16_t>((size + 1023) / 1024));
  // The boot loader answers a handshake it sees whole, so it is sent again until the answer comes.
  bool answered = false;
  for (int i = 0; i < 100 && !answered; ++i) {
    engine.Send(handshake.data(), flashloader::kHandshakeSendSize);
    answered = watch.WaitFor(flashloader::kBootLoaderAnswer, 50ms);
  }
  if (!answered) return Fail("no answer to the handshake");
  engine.Close();
  engine.SetPort(sim.SlavePath(), kTransferBaud);
  if (!engine.Open()) return Fail("cannot reopen at 460800");

  const auto start = std::chrono::steady_clock::now();
  try {
    engine.SendFile(path, [](uint32_t, uint32_t) { return 0; });
  } catch (const flashloader::TransferError& e) {
    return Fail(e.what());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine.Close();
  sim.Stop();

  const double rate = static_cast<double>(size) / seconds;
  const double lineRate = kTransferBaud / 10.0;
  std::printf(
      "sent %zu bytes in %.2f s: %.0f bytes/s, line rate %.0f bytes/s (8N1 at %d baud): %.1f%%\n",
      size, seconds, rate, lineRate, kTransferBaud, 100.0 * rate / lineRate);
  return bootLoader->ReceivedFile().size() >= size ? 0 : 1;
}
