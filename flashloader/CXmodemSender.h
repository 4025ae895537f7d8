#pragma once
// XMODEM-1K sender with the counts, waits and fallbacks that the receiver's boot loader expects.

#include "flashloader/IByteLink.h"

#include <atomic>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace flashloader {

struct XmodemResult {
  std::string error;       // empty on success
  bool portError = false;  // the port failed; nothing more can be sent on it
};

class CXmodemSender {
 public:
  static constexpr int kStartAttempts = 1200;
  static constexpr int kStartAttemptsAfterNak = 30;
  static constexpr int kFirstBlockPolls = 15;
  static constexpr size_t kFirstBlockReadSize = 100;
  static constexpr int kAnswerReads = 8;
  static constexpr int kRetryBudget = 100;
  // A receiver that NAKs every copy of a block would otherwise keep the sender busy forever.
  static constexpr int kMaxNakResends = 16;
  static constexpr int kEotRounds = 51;
  static constexpr size_t kMaxErrorLength = 259;

  // `sent` grows by 1024 per accepted block and becomes `fileSize` on success; `abort` is
  // polled before every send.
  CXmodemSender(IByteLink& link, std::istream& file, uint32_t fileSize,
                const std::atomic<bool>& abort, std::atomic<uint32_t>& sent);

  XmodemResult Run();

 private:
  struct Failure {
    std::string text;
    bool portError = false;
    bool sendCancel = true;
  };
  enum class Answer { Ack, Nak, Other, Nothing, ReceiverCancel, PortError };

  void WaitForRequest();
  void SendBlocks();
  void SendFirstBlock(const std::vector<uint8_t>& packet);
  void SendLaterBlock(const std::vector<uint8_t>& packet);
  void EndTransfer();
  Answer ReadAnswer(uint8_t& byte);
  void WritePacket(const std::vector<uint8_t>& packet);
  void CountNakResend(uint8_t byte);
  void CheckAbort();
  [[noreturn]] void Fail(std::string text);
  [[noreturn]] void FailPort();
  void SendCancel();

  IByteLink& m_link;
  std::istream& m_file;
  uint32_t m_fileSize;
  const std::atomic<bool>& m_abort;
  std::atomic<uint32_t>& m_sent;
  bool m_crcMode = true;
  int m_block = 1;
  int m_nakResends = 0;
};

}  // namespace flashloader
