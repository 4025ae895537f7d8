/*
 * Sends one file to a receiver by XMODEM with 1024-byte blocks. Run goes through three stages in
 * order: wait for the start request, which also settles CRC or checksum mode, send the blocks,
 * then close with EOT. A stage that cannot go on throws a Failure, which Run turns into an
 * XmodemResult after sending a cancel if the port still works. The abort flag and the sent counter
 * are atomics owned by the caller, so another thread can cancel and follow progress. The block
 * number is not set back, so an object serves one Run.
 */
#include "flashloader/CXmodemSender.h"

#include "flashloader/XmodemPacket.h"
#include "platform/TextFormat.h"

namespace flashloader {

namespace {

std::string BlockErrorText(int block, unsigned readLength, unsigned firstByte) {
  return platform::Format("send data error on block %d(ReadLen:%u, buff[0]:%u)", block, readLength,
                          firstByte);
}

// Reads as much as the stream has, up to `count` bytes.
size_t ReadBlock(std::istream& file, uint8_t* buffer, size_t count) {
  file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  return static_cast<size_t>(file.gcount());
}

}  // namespace

CXmodemSender::CXmodemSender(IByteLink& link, std::istream& file, uint32_t fileSize,
                             const std::atomic<bool>& abort, std::atomic<uint32_t>& sent)
    : m_link(link), m_file(file), m_fileSize(fileSize), m_abort(abort), m_sent(sent) {}

XmodemResult CXmodemSender::Run() {
  try {
    WaitForRequest();
    SendBlocks();
    EndTransfer();
    // Blocks count as 1024 bytes each, so a 1500-byte file stands at 2048 here and is set back to
    // 1500.
    m_sent = m_fileSize;
    return {};
  } catch (const Failure& failure) {
    if (failure.sendCancel) SendCancel();
    XmodemResult result;
    result.error = failure.text.substr(0, kMaxErrorLength);
    result.portError = failure.portError;
    return result;
  }
}

// Each pass takes one from the counter, and reaching 0 fails even if a byte came. A 'C' selects
// CRC mode at once. Checksum mode takes two NAKs, and the first sets the counter to 30, so the
// second must come within 29 passes.
void CXmodemSender::WaitForRequest() {
  // Bytes left from earlier traffic could be taken for a start request or fail as a wrong mode.
  m_link.PurgeInput();
  int counter = kStartAttempts;
  bool nakSeen = false;
  for (;;) {
    --counter;
    CheckAbort();
    uint8_t byte = 0;
    const int n = m_link.Read(&byte, 1);
    if (n < 0) FailPort();
    if (n == 0) {
      m_link.Pause(5);
      if (counter <= 0) Fail("try to get requesting char from receiver fail");
      continue;
    }
    if (counter <= 0) Fail("try to get requesting char from receiver fail");
    if (byte == kCrcRequest) {
      m_crcMode = true;
      return;
    }
    if (byte == kNak) {
      if (nakSeen) {
        m_crcMode = false;
        return;
      }
      nakSeen = true;
      counter = kStartAttemptsAfterNak;
      continue;
    }
    Fail(platform::Format("receiver is not at XMODEM mode (%u)", static_cast<unsigned>(byte)));
  }
}

void CXmodemSender::SendBlocks() {
  uint8_t data[kXmodemBlockSize];
  for (;;) {
    const size_t count = ReadBlock(m_file, data, kXmodemBlockSize);
    // The packet carries only the low byte, so block 257 goes out as 1. m_block itself does not
    // wrap, which keeps that block out of SendFirstBlock.
    const auto packet =
        BuildXmodemPacket(static_cast<uint8_t>(m_block & 0xFF), data, count, m_crcMode);
    m_nakResends = 0;
    if (m_block == 1)
      SendFirstBlock(packet);
    else
      SendLaterBlock(packet);
    m_sent += static_cast<uint32_t>(kXmodemBlockSize);
    CheckAbort();
    // A short read marks the end, so a 2048-byte file takes three blocks, the third holding only
    // padding.
    if (count < kXmodemBlockSize) return;
    ++m_block;
  }
}

// The first answer may come behind late start requests, so only the last byte of a read counts.
// A NAK or a 'C' may be such a late request too, or the receiver asking again for a block that
// arrived damaged: the block is sent again only when no ACK follows it.
void CXmodemSender::SendFirstBlock(const std::vector<uint8_t>& packet) {
  WritePacket(packet);
  uint8_t buffer[kFirstBlockReadSize];
  unsigned firstByte = 0;
  bool nakPending = false;
  bool canSeen = false;
  int polls = kFirstBlockPolls;
  for (int poll = 0; poll < polls; ++poll) {
    CheckAbort();
    const int n = m_link.Read(buffer, sizeof buffer);
    if (n < 0) FailPort();
    if (n > 0) {
      firstByte = buffer[0];
      const uint8_t last = buffer[n - 1];
      if (last == kAck) return;
      // The two CANs may sit in one read or end two reads; a silent read in between does not clear
      // canSeen.
      const bool twoCans = last == kCan && (canSeen || (n > 1 && buffer[n - 2] == kCan));
      if (twoCans) Fail("receiver cancel XMODEM transfer");
      canSeen = last == kCan;
      if (last == kNak) {
        nakPending = true;
        // Adds a poll, so that a NAK on the last one still gets the silent read that triggers the
        // resend.
        ++polls;
      } else if (last == kCrcRequest && m_crcMode) {
        nakPending = true;
      }
    } else if (nakPending) {
      CountNakResend(kNak);
      nakPending = false;
      // The new copy gets 15 fresh polls: a resend at poll 4 moves the limit to 20.
      polls = poll + 1 + kFirstBlockPolls;
      WritePacket(packet);
      continue;
    }
    m_link.Pause(10);
  }
  Fail(BlockErrorText(m_block, static_cast<unsigned>(kFirstBlockReadSize), firstByte));
}

// Two limits apply to each block: the 17th NAK fails it, and silence or odd answers allow 100
// resends, so 101 unanswered copies end the transfer.
void CXmodemSender::SendLaterBlock(const std::vector<uint8_t>& packet) {
  int budget = kRetryBudget;
  for (;;) {
    WritePacket(packet);
    uint8_t byte = 0;
    const Answer answer = ReadAnswer(byte);
    switch (answer) {
      case Answer::Ack:
        return;
      case Answer::PortError:
        FailPort();
      case Answer::ReceiverCancel:
        Fail("receiver cancel XMODEM transfer");
      case Answer::Nak:
        CountNakResend(byte);
        break;
      case Answer::Other:
      case Answer::Nothing:
        if (budget == 0) Fail(BlockErrorText(m_block & 0xFF, 1, byte));
        --budget;
        break;
    }
    CheckAbort();
  }
}

void CXmodemSender::CountNakResend(uint8_t byte) {
  if (++m_nakResends > kMaxNakResends) Fail(BlockErrorText(m_block & 0xFF, 1, byte));
}

// One answer byte; a CAN counts as an answer only when no second CAN follows it.
CXmodemSender::Answer CXmodemSender::ReadAnswer(uint8_t& byte) {
  bool canSeen = false;
  for (int r = 0; r < kAnswerReads; ++r) {
    const int n = m_link.Read(&byte, 1);
    if (n < 0) return Answer::PortError;
    if (n == 0) {
      if (canSeen) break;
      m_link.Pause(10);
      continue;
    }
    if (byte == kCan) {
      if (canSeen) return Answer::ReceiverCancel;
      canSeen = true;
      continue;
    }
    if (byte == kAck) return Answer::Ack;
    return byte == kNak ? Answer::Nak : Answer::Other;
  }
  // A lone CAN is reported as Other, so the block is sent again and the transfer is not taken as
  // cancelled.
  if (canSeen) {
    byte = kCan;
    return Answer::Other;
  }
  byte = 0;
  return Answer::Nothing;
}

// EOT goes out again each round until an ACK comes, up to 51 times, so a NAK or a lost answer just
// leads to the next EOT.
void CXmodemSender::EndTransfer() {
  for (int round = 0; round < kEotRounds; ++round) {
    CheckAbort();
    const uint8_t eot = kEot;
    if (!m_link.Write(&eot, 1)) FailPort();
    uint8_t byte = 0;
    const int n = m_link.Read(&byte, 1);
    if (n < 0) FailPort();
    if (n == 1 && byte == kAck) return;
    m_link.Pause(10);
  }
  Fail("error happen on close transfer");
}

void CXmodemSender::WritePacket(const std::vector<uint8_t>& packet) {
  if (!m_link.Write(packet.data(), packet.size())) FailPort();
}

// An aborted transfer must never end with EOT: a receiver would keep the partial file.
void CXmodemSender::CheckAbort() {
  if (m_abort) Fail("user cancel XMODEM transfer");
}

void CXmodemSender::Fail(std::string text) {
  throw Failure{std::move(text), false, true};
}

void CXmodemSender::FailPort() {
  // No cancel follows, as the port that would carry it has failed.
  throw Failure{"COMM ERROR", true, false};
}

// Receivers take two CANs in a row as the sender's cancel.
void CXmodemSender::SendCancel() {
  const uint8_t cancel[2] = {kCan, kCan};
  m_link.Write(cancel, sizeof cancel);
}

}  // namespace flashloader
