#pragma once
// The byte-stream core of every receiver link: raw recording, the frame decoder, the line ring,
// the frame dispatch and its descriptive texts. A plain instance is the replay connection.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/ManualResetEvent.h"
#include "stationdesk/core/CFrameDecoder.h"
#include "stationdesk/core/CLineRing.h"
#include "stationdesk/core/LinkContext.h"

class BinaryFrame;

class CReceiverStream : protected IFrameDecoderSink {
 public:
  static constexpr int kStopWaitMs = 3000;
  static constexpr size_t kRawBlock = 1024;

  explicit CReceiverStream(LinkContext context);
  ~CReceiverStream() override;
  CReceiverStream(const CReceiverStream&) = delete;
  CReceiverStream& operator=(const CReceiverStream&) = delete;

  // Worker side: every received byte, in order.
  void OnByte(uint8_t byte);
  void OnBytes(std::span<const uint8_t> bytes);

  // Data thread side: the text of the lines stored since the last call.
  std::string CollectLines() { return ring_.CollectLines(); }

  // The replay source (a recorded file's path).
  void SetSourceName(std::string path);
  std::string SourceName() const;
  // Starts the replay worker; true also when the replay was open already. A file that cannot be
  // opened for reading is a failed open.
  bool OpenReplay();

  // Sets the stop event, waits up to 3000 ms for the worker ("Stop Connection Timeout" in the
  // Log tab when it does not end) and clears the open flag.
  void Stop();

  bool IsOpen() const { return open_.load(); }
  // Set by Stop; a link that closed without it reached its end (a replay's end of file).
  bool StopRequested() const { return stopEvent_.IsSet(); }
  std::string StatusText() const;
  // Why the last open failed (the system's reason), empty when it did not.
  std::string OpenFailure() const;
  bool WorkerRunning() const;

  CLineRing& Ring() { return ring_; }
  // Filled by the configuration reply codec; passed by address to the settings dialog.
  ConfigReplyBlock& ConfigReply() { return configReply_; }

 protected:
  // What every open clears: ring, configuration reply block, raw buffer and decoder state.
  void ResetForOpen();
  void SetStatusText(std::string text);
  void SetOpenFailure(std::string reason);
  std::string TimeOfDay() const;
  // Hands the raw remainder over and runs the context's end-of-link step.
  void EndOfLink();
  // Joins a finished worker; false when it is still running after timeoutMs.
  bool WaitForWorker(int timeoutMs);
  void StartWorker(std::function<void()> body);
  void Report(std::string_view what, std::string_view error = {});

  LinkContext context_;
  std::atomic<bool> open_{false};
  std::atomic<int> openCounter_{0};
  platform::ManualResetEvent stopEvent_;

 private:
  void OnLine(std::span<const uint8_t> line) override;
  void OnFrame(FrameKind kind, std::span<const uint8_t> frame) override;
  void DispatchBinaryFrame(const BinaryFrame& frame);
  std::string DescribeBinaryFrame(const BinaryFrame& frame);
  void PostFrameText(std::string text);
  void PostToWriter(std::span<const uint8_t> bytes, RecordKind kind);
  void RecordRawByte(uint8_t byte);
  void FlushRaw();
  void ReplayThreadProc(std::FILE* file);
  bool ReplayBytes(std::FILE* file);
  void WaitUntilCollected();

  CFrameDecoder decoder_;
  CLineRing ring_;
  ConfigReplyBlock configReply_{};
  std::vector<uint8_t> raw_;
  bool flushServed_ = false;
  bool replaying_ = false;
  std::optional<int64_t> lastTimingFrameNs_;
  FastReplayThrottle frameTexts_;

  mutable std::mutex mutex_;
  std::string sourceName_;
  std::string statusText_;
  std::string openFailure_;

  // Stop may come from the data thread and the window thread at once.
  std::mutex workerMutex_;
  std::thread worker_;
  platform::ManualResetEvent workerDone_{true};
};
