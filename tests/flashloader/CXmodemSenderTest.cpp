/*
 * Runs CXmodemSender against a receiver scripted in memory, so no port is opened and no time-out
 * is waited for. Each packet the sender writes is recorded and its scripted answer queued, and the
 * sender's next read takes that answer. After the run a test compares the result text, the
 * recorded packets, the number of EOTs and the bytes written after them. The abort flag and the
 * sent counter are shared with the sender by reference, which lets a hook cancel in the middle of
 * a transfer.
 */
#include "flashloader/CXmodemSender.h"
#include "flashloader/XmodemPacket.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>

using namespace flashloader;

namespace {

// A scripted receiver behind the link: it answers each packet and each EOT by its policies and
// keeps what it was sent. Reads never wait: an empty queue reads as a time-out.
class ScriptedReceiver : public IByteLink {
 public:
  // Queued at the first Read, so a test has to set it before the run. 'C' asks for CRC packets,
  // NAK for checksum packets.
  std::string start = "C";
  // The index counts every packet written, resends included, so it runs ahead of the block number
  // once a block is repeated.
  std::function<std::string(size_t packetIndex, uint8_t block)> onPacket = [](size_t, uint8_t) {
    return std::string(1, static_cast<char>(kAck));
  };
  std::function<std::string(size_t eotIndex)> onEot = [](size_t) {
    return std::string(1, static_cast<char>(kAck));
  };
  // Called after each packet is answered (to set the abort flag or break the port).
  std::function<void(size_t packetIndex)> afterPacket = [](size_t) {};

  std::vector<std::vector<uint8_t>> packets;
  size_t eots = 0;
  std::vector<uint8_t> trailer;  // bytes written after the last packet or EOT
  bool portBroken = false;
  bool purged = false;

  int Read(uint8_t* buffer, size_t capacity) override {
    if (portBroken) return -1;
    // The start request is queued here and not cleared by PurgeInput, so a purge before the first
    // read cannot lose it.
    if (!started_) {
      started_ = true;
      Queue(start);
    }
    size_t n = 0;
    while (n < capacity && !incoming_.empty()) {
      buffer[n++] = incoming_.front();
      incoming_.pop_front();
    }
    return static_cast<int>(n);
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (portBroken) return false;
    // Writes are told apart by length and first byte, which relies on the sender passing a whole
    // packet in one call. Anything that is neither a packet nor a lone EOT, such as the closing
    // CANs, goes to the trailer.
    if (count >= kChecksumPacketSize && data[0] == kStx) {
      packets.emplace_back(data, data + count);
      trailer.clear();
      Queue(onPacket(packets.size() - 1, data[1]));
      // Runs after the answer is queued: an abort raised here comes with the ACK already waiting,
      // while a broken port makes Read return -1 in spite of it.
      afterPacket(packets.size() - 1);
    } else if (count == 1 && data[0] == kEot) {
      trailer.clear();
      Queue(onEot(eots++));
    } else {
      trailer.insert(trailer.end(), data, data + count);
    }
    return true;
  }

  void PurgeInput() override { purged = true; }
  // Returns at once, so tests that use up the retries stay fast.
  void Pause(int) override {}

  // The file as the receiver would store it from the distinct accepted blocks.
  std::vector<uint8_t> Payload() const {
    // Takes the data after the three header bytes of each recorded packet. Resends are recorded
    // too, so the result equals the padded file only in a run without them.
    std::vector<uint8_t> out;
    for (const auto& p : packets)
      out.insert(out.end(), p.begin() + 3, p.begin() + 3 + kXmodemBlockSize);
    return out;
  }

 private:
  void Queue(const std::string& bytes) {
    incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  }

  std::deque<uint8_t> incoming_;
  bool started_ = false;
};

std::string FileOf(size_t size) {
  std::string data(size, '\0');
  // The i / 1024 term shifts the pattern by one per block: block 0 starts with 0, block 1 with 1.
  // Without it all blocks would be equal and a repeated or swapped one would go unnoticed.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 1024) & 0xFF);
  return data;
}

// Holds what has to outlive the sender. Run does not reset the abort flag, so each transfer uses a
// new object.
struct Transfer {
  std::atomic<bool> abort{false};
  std::atomic<uint32_t> sent{0};
  XmodemResult result;

  void Run(ScriptedReceiver& receiver, const std::string& file) {
    std::istringstream stream(file);
    CXmodemSender sender(receiver, stream, static_cast<uint32_t>(file.size()), abort, sent);
    result = sender.Run();
  }
};

const std::string kAckText(1, static_cast<char>(kAck));
const std::string kNakText(1, static_cast<char>(kNak));
const std::string kCanText(1, static_cast<char>(kCan));
const std::vector<uint8_t> kTwoCans = {kCan, kCan};

}  // namespace

struct SizeCase {
  size_t size;
  size_t blocks;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter instead of
// its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.size << " bytes";
}

class XmodemSenderSizes : public ::testing::TestWithParam<SizeCase> {};

// Output is (floor(n/1024)+1) blocks: a size that is a multiple of 1024 gets one block of padding.
TEST_P(XmodemSenderSizes, SendsFilePlusPaddingWithWrappingBlockNumbers) {
  const auto [size, blocks] = GetParam();
  const std::string file = FileOf(size);
  ScriptedReceiver receiver;
  Transfer transfer;
  transfer.Run(receiver, file);

  ASSERT_EQ(transfer.result.error, "");
  EXPECT_TRUE(receiver.purged);
  ASSERT_EQ(receiver.packets.size(), blocks);
  for (size_t i = 0; i < blocks; ++i) {
    ASSERT_EQ(receiver.packets[i].size(), kCrcPacketSize);
    // Numbers start at 1 and wrap in one byte: the packet at i = 254 carries 255 and the one at i
    // = 255 carries 0.
    ASSERT_EQ(receiver.packets[i][1], static_cast<uint8_t>((i + 1) & 0xFF)) << i;
  }
  const auto payload = receiver.Payload();
  ASSERT_EQ(payload.size(), blocks * 1024);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), payload.begin(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  EXPECT_TRUE(std::all_of(payload.begin() + static_cast<long>(size), payload.end(),
                          [](uint8_t b) { return b == kPadding; }));
  EXPECT_EQ(receiver.eots, 1u);
  // Progress counts file bytes without the padding: a 1-byte file ends at 1, not 1024.
  EXPECT_EQ(transfer.sent, size);
}

// 1024 and 2048 cover the extra block of pure padding. 300000 gives 292 + 1 = 293 blocks, enough
// to pass the wrap of the block number.
INSTANTIATE_TEST_SUITE_P(Sizes, XmodemSenderSizes,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{1024, 2}, SizeCase{2048, 3},
                                           SizeCase{2500, 3}, SizeCase{300000, 293}));

TEST(XmodemSender, TwoNaksAtTheStartSelectChecksumMode) {
  ScriptedReceiver receiver;
  receiver.start = kNakText + kNakText;
  Transfer transfer;
  transfer.Run(receiver, FileOf(1500));
  ASSERT_EQ(transfer.result.error, "");
  ASSERT_EQ(receiver.packets.size(), 2u);
  EXPECT_EQ(receiver.packets[0].size(), kChecksumPacketSize);
  EXPECT_EQ(receiver.packets[1].size(), kChecksumPacketSize);
}

TEST(XmodemSender, StartFailures) {
  struct Case {
    std::string start;
    std::string error;
  };
  // Silence and a single NAK both count as no request, since checksum mode needs two NAKs. The 88
  // in the last text is the character code of 'X'.
  const Case cases[] = {
      {"", "try to get requesting char from receiver fail"},
      {kNakText, "try to get requesting char from receiver fail"},
      {"X", "receiver is not at XMODEM mode (88)"},
  };
  for (const auto& c : cases) {
    ScriptedReceiver receiver;
    receiver.start = c.start;
    Transfer transfer;
    transfer.Run(receiver, FileOf(100));
    EXPECT_EQ(transfer.result.error, c.error);
    EXPECT_TRUE(receiver.packets.empty());
    // Giving up before the first packet still sends two CANs, so the receiver is told that nothing
    // will follow.
    EXPECT_EQ(receiver.trailer, kTwoCans);
  }
}

TEST(XmodemSender, ResendsNakedBlocksAndToleratesLateStartRequests) {
  ScriptedReceiver receiver;
  // Packet 0 (block 1): a late 'C' ahead of the ACK. Packet 1 (block 2): NAK, resent as
  // packet 2: NAK, resent as packet 3: ACK. Packet 4 (block 3): ACK.
  receiver.onPacket = [](size_t index, uint8_t) {
    if (index == 0) return "CC" + kAckText;
    return index == 1 || index == 2 ? kNakText : kAckText;
  };
  Transfer transfer;
  transfer.Run(receiver, FileOf(2500));
  ASSERT_EQ(transfer.result.error, "");
  ASSERT_EQ(receiver.packets.size(), 5u);
  // Three blocks and two resends make five packets. A resend has to repeat the packet byte for
  // byte, with the same block number, or the receiver would take it for new data.
  EXPECT_EQ(receiver.packets[1], receiver.packets[2]);
  EXPECT_EQ(receiver.packets[2], receiver.packets[3]);
  EXPECT_EQ(receiver.packets[4][1], 3);
}

TEST(XmodemSender, FirstBlockIsResentOnlyWhenNoAckFollowsTheNak) {
  ScriptedReceiver corrupted;  // NAK, then silence: a real error
  corrupted.onPacket = [](size_t index, uint8_t) { return index == 0 ? kNakText : kAckText; };
  Transfer first;
  first.Run(corrupted, FileOf(1500));
  ASSERT_EQ(first.result.error, "");
  // 1500 bytes make two blocks, and the one resend of the first makes three packets.
  ASSERT_EQ(corrupted.packets.size(), 3u);
  EXPECT_EQ(corrupted.packets[0], corrupted.packets[1]);

  ScriptedReceiver again;  // a receiver that asks for the damaged first block with another 'C'
  again.onPacket = [](size_t index, uint8_t) { return index == 0 ? std::string("C") : kAckText; };
  Transfer retry;
  retry.Run(again, FileOf(500));
  ASSERT_EQ(retry.result.error, "");
  EXPECT_EQ(again.packets.size(), 2u);

  ScriptedReceiver late;  // a late checksum-mode request ahead of the ACK, in one read
  late.start = kNakText + kNakText;
  // The NAK alone would call for a resend, but the ACK behind it shows that the block was
  // accepted, so one packet is enough.
  late.onPacket = [](size_t, uint8_t) { return kNakText + kAckText; };
  Transfer second;
  second.Run(late, FileOf(500));
  ASSERT_EQ(second.result.error, "");
  EXPECT_EQ(late.packets.size(), 1u);
}

TEST(XmodemSender, NakStormEndsWithErrorAndCancel) {
  ScriptedReceiver receiver;
  // Block 1 is acknowledged so that the NAKs fall on block 2, away from the special handling of
  // the first block.
  receiver.onPacket = [](size_t index, uint8_t) { return index == 0 ? kAckText : kNakText; };
  Transfer transfer;
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "send data error on block 2(ReadLen:1, buff[0]:21)");
  // One packet for block 1, one for the first try of block 2, then the allowed resends. The 21 in
  // the error text is NAK in decimal.
  EXPECT_EQ(receiver.packets.size(), 1u + 1u + CXmodemSender::kMaxNakResends);
  EXPECT_EQ(receiver.eots, 0u);
  EXPECT_EQ(receiver.trailer, kTwoCans);
}

TEST(XmodemSender, SilentReceiverUsesUpTheRetryBudget) {
  ScriptedReceiver receiver;
  // An empty answer leaves the queue empty, which the sender sees as a time-out. Time-outs are
  // limited by kRetryBudget, NAKs by kMaxNakResends.
  receiver.onPacket = [](size_t index, uint8_t) { return index == 0 ? kAckText : std::string(); };
  Transfer transfer;
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "send data error on block 2(ReadLen:1, buff[0]:0)");
  EXPECT_EQ(receiver.packets.size(), 1u + 1u + CXmodemSender::kRetryBudget);
}

TEST(XmodemSender, ReceiverCancelEndsTheTransfer) {
  ScriptedReceiver receiver;
  receiver.onPacket = [](size_t index, uint8_t) {
    return index == 0 ? kAckText : kCanText + kCanText;
  };
  Transfer transfer;
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "receiver cancel XMODEM transfer");
  EXPECT_EQ(receiver.packets.size(), 2u);
  EXPECT_EQ(receiver.eots, 0u);
}

// A cancelled transfer must never end with EOT, or the receiver keeps (and flashes) a partial file.
TEST(XmodemSender, UserAbortSendsCansNeverEot) {
  ScriptedReceiver receiver;
  Transfer transfer;
  receiver.afterPacket = [&](size_t index) {
    // Raised once block 2 has been answered. Its ACK still counts, so sent ends at 2 * 1024 = 2048
    // and no third packet goes out.
    if (index == 1) transfer.abort = true;
  };
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "user cancel XMODEM transfer");
  EXPECT_FALSE(transfer.result.portError);
  EXPECT_EQ(receiver.packets.size(), 2u);
  EXPECT_EQ(receiver.eots, 0u);
  EXPECT_EQ(receiver.trailer, kTwoCans);
  EXPECT_EQ(transfer.sent, 2048u);
}

TEST(XmodemSender, AbortWhileResendingEndsAtOnce) {
  ScriptedReceiver receiver;
  Transfer transfer;
  receiver.onPacket = [](size_t index, uint8_t) { return index == 0 ? kAckText : kNakText; };
  receiver.afterPacket = [&](size_t index) {
    // Packet 0 is block 1, packet 1 the first try of block 2 and packet 2 its resend. The abort
    // must win over the NAK waiting there, so no fourth packet follows.
    if (index == 2) transfer.abort = true;
  };
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "user cancel XMODEM transfer");
  EXPECT_EQ(receiver.packets.size(), 3u);
  EXPECT_EQ(receiver.eots, 0u);
}

TEST(XmodemSender, PortErrorMidTransferEndsWithCommError) {
  ScriptedReceiver receiver;
  receiver.afterPacket = [&](size_t index) {
    if (index == 1) receiver.portBroken = true;
  };
  Transfer transfer;
  transfer.Run(receiver, FileOf(5000));
  EXPECT_EQ(transfer.result.error, "COMM ERROR");
  EXPECT_TRUE(transfer.result.portError);
  // Write records nothing once the port is broken, so no cancel bytes can show up here.
  EXPECT_TRUE(receiver.trailer.empty());
}

TEST(XmodemSender, UnansweredEotEndsWithCloseError) {
  ScriptedReceiver receiver;
  // Every EOT is refused, so the sender repeats it for kEotRounds rounds and then reports an
  // error, although all the data was acknowledged.
  receiver.onEot = [](size_t) { return kNakText; };
  Transfer transfer;
  transfer.Run(receiver, FileOf(100));
  EXPECT_EQ(transfer.result.error, "error happen on close transfer");
  EXPECT_EQ(receiver.eots, static_cast<size_t>(CXmodemSender::kEotRounds));

  ScriptedReceiver secondAck;  // a receiver that NAKs the first EOT, as some do
  secondAck.onEot = [](size_t index) { return index == 0 ? kNakText : kAckText; };
  Transfer ok;
  ok.Run(secondAck, FileOf(100));
  EXPECT_EQ(ok.result.error, "");
  EXPECT_EQ(ok.sent, 100u);
}
