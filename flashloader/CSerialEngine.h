#pragma once
// Flashloader's serial-port layer: one I/O thread does every read and write of the port. It
// writes what the pages queue, hands each new run of received bytes to the installed receive
// callback, and runs the XMODEM-1K sender while a file transfer is set up.

#include "flashloader/ISerialEngine.h"
#include "platform/ManualResetEvent.h"
#include "platform/SerialPort.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <istream>
#include <mutex>
#include <string>
#include <thread>

namespace flashloader {

class CSerialEngine : public ISerialEngine {
 public:
  static constexpr uint32_t kRingSize = 0x3000;
  // A read waits this long for its first byte, then returns once the line is quiet this long.
  static constexpr int kReadTotalTimeoutMs = 1024;
  static constexpr int kReadIntervalTimeoutMs = 100;
  static constexpr const char* kDefaultPort = "COM1";
  static constexpr int kDefaultBaud = 230400;

  CSerialEngine();
  ~CSerialEngine() override;
  CSerialEngine(const CSerialEngine&) = delete;
  CSerialEngine& operator=(const CSerialEngine&) = delete;

  void SetPort(const std::string& name, int baud) override;
  bool Open() override;
  std::string OpenFailure() const override { return m_lastError; }
  void Close() override;
  void Send(const uint8_t* data, size_t count) override;
  void ResetWriteEvent() override;
  bool WriteDone() const override;
  void Purge(bool wait) override;
  void SetRxCallback(void* context, RxCallback function) override;
  void SendFile(const std::string& path, const ProgressCallback& progress) override;
  void AbortTransfer() override;

  bool IsOpen() const { return m_running; }
  std::string PortName() const;
  int Baud() const;
  const std::string& LastError() const { return m_lastError; }

 private:
  class PortLink;

  void IoThreadProc();
  void WriteQueued();
  void RunTransferStep();
  void ReadRx();
  void DispatchRx();
  void InstallPendingCallback();
  void DrainInput();
  void ResetRings();
  void ResetState();
  bool WaitFor(const std::atomic<bool>& flag, bool value, int timeoutMs, int stepMs) const;
  int WriteTimeoutMs(size_t count) const;

  platform::SerialPort m_port;
  std::thread m_ioThread;
  mutable std::mutex m_settingsMutex;
  std::string m_portName = kDefaultPort;
  int m_baud = kDefaultBaud;
  std::string m_lastError;

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_portError{false};
  std::atomic<bool> m_purgeRequest{false};
  platform::ManualResetEvent m_writeDone;

  std::array<uint8_t, kRingSize> m_rxRing{};
  std::array<uint8_t, kRingSize> m_txRing{};
  std::atomic<uint64_t> m_rxReceived{0};
  std::atomic<uint64_t> m_rxHandedOn{0};
  std::atomic<uint64_t> m_txQueued{0};
  std::atomic<uint64_t> m_txWritten{0};

  std::mutex m_callbackMutex;
  RxCallback m_callback = nullptr;
  void* m_callbackContext = nullptr;
  RxCallback m_pendingCallback = nullptr;
  void* m_pendingContext = nullptr;
  std::atomic<bool> m_callbackChange{false};

  // The transfer: set up by SendFile's thread, run by the I/O thread.
  std::istream* m_transferFile = nullptr;
  uint32_t m_transferSize = 0;
  std::string m_transferError;
  std::atomic<bool> m_transferSetUp{false};
  std::atomic<bool> m_transferDone{false};
  std::atomic<bool> m_abort{false};
  std::atomic<uint32_t> m_sent{0};
  std::atomic<bool> m_sendFileActive{false};
};

}  // namespace flashloader
