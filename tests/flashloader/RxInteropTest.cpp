// The XMODEM-1K sender of the real serial engine against lrzsz's rx.

#include "RxRelay.h"

#include "flashloader/CSerialEngine.h"

#include "tests/common/TempFolder.h"
#include "tests/common/TerminalInput.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace flashloader;
using namespace flashloader::testing;
namespace fs = std::filesystem;

namespace {

struct RxCase {
  size_t size;
  std::vector<std::string> options;
};

void PrintTo(const RxCase& c, std::ostream* os) {
  *os << c.size << " bytes, rx";
  for (const auto& o : c.options) *os << ' ' << o;
}

class RxInterop : public ::testing::TestWithParam<RxCase> {
 protected:
  TempFolder temp_;
  fs::path folder_{temp_.Path()};
};

}  // namespace

TEST_P(RxInterop, ReceivedFileIsTheInputPlusPadding) {
  const auto& c = GetParam();
  std::string content(c.size, '\0');
  for (size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>((i * 131 + i / 997) & 0xFF);
  const fs::path input = folder_ / "update.bin";
  std::ofstream(input, std::ios::binary) << content;

  RxRelay relay;
  ASSERT_TRUE(relay.Ready());
  CSerialEngine engine;
  engine.SetPort(relay.SlavePath(), 115200);
  ASSERT_TRUE(engine.Open()) << engine.LastError();

  // A byte waiting at the port before the transfer: once it is gone, the sender has dropped
  // what arrived before it started and waits for rx's first request.
  ASSERT_TRUE(relay.Inject(std::string(1, '\0')));
  ASSERT_TRUE(WaitUntil([&] { return BytesWaitingAt(relay.SlavePath()) == 1; }));
  std::string error = "not run";
  uint32_t lastSent = 0;
  std::thread transfer([&] {
    try {
      engine.SendFile(input.string(), [&](uint32_t sent, uint32_t) {
        lastSent = sent;
        return 0;
      });
      error.clear();
    } catch (const TransferError& e) {
      error = e.what();
    }
  });
  EXPECT_TRUE(WaitUntil([&] { return BytesWaitingAt(relay.SlavePath()) == 0; }));
  ASSERT_TRUE(relay.StartRx(c.options, folder_.string(), "received.bin"));
  transfer.join();
  EXPECT_EQ(error, "");
  EXPECT_EQ(lastSent, c.size);
  EXPECT_EQ(relay.WaitRx(10000), 0);

  std::string expected = content;
  expected.append((c.size / 1024 + 1) * 1024 - c.size, '\x1A');
  const std::string received = ReadFile(folder_ / "received.bin");
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  engine.Close();
}

INSTANTIATE_TEST_SUITE_P(Rx, RxInterop,
                         ::testing::Values(RxCase{2500, {"-c", "-X"}}, RxCase{2048, {"-c", "-X"}},
                                           RxCase{10000, {"-c", "-X"}},
                                           RxCase{300000, {"-c", "-X"}},
                                           RxCase{10000, {"-X", "-t", "20"}},
                                           RxCase{300000, {"-X", "-t", "20"}},
                                           RxCase{10000, {"-c", "-X", "--errors", "3000"}},
                                           RxCase{300000, {"-c", "-X", "--errors", "20000"}},
                                           RxCase{2500, {"-c", "-X", "--errors", "1500"}}));
