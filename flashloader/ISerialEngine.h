#pragma once
// What the wizard pages need of the serial engine, so that their timer logic runs in tests
// against a scripted engine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace flashloader {

using RxCallback = void (*)(void* context, const uint8_t* data, size_t count);
// Called every 200 ms of a transfer and once more at its end; non-zero asks to abort.
using ProgressCallback = std::function<int(uint32_t sent, uint32_t size)>;

// What SendFile throws: the text that goes into the update log.
class TransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ISerialEngine {
 public:
  virtual ~ISerialEngine() = default;

  virtual void SetPort(const std::string& name, int baud) = 0;
  virtual bool Open() = 0;
  // Why the last Open failed, in the system's words (empty when it did not).
  virtual std::string OpenFailure() const = 0;
  virtual void Close() = 0;
  // Queues the bytes; the engine's I/O thread writes them.
  virtual void Send(const uint8_t* data, size_t count) = 0;
  virtual void ResetWriteEvent() = 0;
  // True once a write finished after the last ResetWriteEvent.
  virtual bool WriteDone() const = 0;
  // Drops what is queued either way; with wait, returns once the I/O thread dropped it too.
  virtual void Purge(bool wait) = 0;
  // Replaces the receive callback; bytes that arrived before are not seen by the new one.
  // A null function removes it.
  virtual void SetRxCallback(void* context, RxCallback function) = 0;
  // Sends the file by XMODEM-1K; returns when the transfer ended; throws TransferError.
  virtual void SendFile(const std::string& path, const ProgressCallback& progress) = 0;
  // Asks a running SendFile to cancel the transfer.
  virtual void AbortTransfer() = 0;
};

}  // namespace flashloader
