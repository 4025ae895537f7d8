#pragma once
// The download stack wired as the programs wire it, for link tests and the benchmark: the real
// serial connection on the simulator's pseudo-terminal, its frame decoder, a line pump in place
// of the data thread, the file-writer thread with the download writer, and a window thread
// that runs the download logic.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ManualResetEvent.h"
#include "platform/RealClock.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/app/CFileWriter.h"
#include "stationdesk/core/download/CDownloadLineHandler.h"
#include "stationdesk/core/download/CDownloadWriter.h"
#include "stationdesk/core/download/DownloadController.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

// The view of the download logic: records what a window would show.
class RecordingDownloadView : public IDownloadView {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text, const std::string&) override {
    messages.push_back(text);
    return answerYes;
  }
  void RowsChanged() override {}
  void SetRunButtonsEnabled(bool enabled) override { runButtons = enabled; }
  void SetSelectAll(bool ticked) override { selectAll = ticked; }
  void SetDownloadBar(int position) override { downloadBar = position; }
  void SetConversionBar(int position) override { conversionBar = position; }
  void SetConversionText(const std::string& text) override { conversionText = text; }
  void SetMedium(const std::string& m, const std::string& f) override {
    medium = m;
    freeSpace = f;
  }
  bool AutoRinex() const override { return autoRinex; }
  void RequestConversion(const std::string& path) override { conversions.push_back(path); }
  void StartDeletion(std::vector<std::string> names) override {
    deletions = std::move(names);
    if (onDeletion) onDeletion(deletions);
  }

  std::vector<std::string> messages;
  std::vector<std::string> conversions;
  std::vector<std::string> deletions;
  std::function<void(const std::vector<std::string>&)> onDeletion;
  bool answerYes = true;
  bool runButtons = true;
  bool selectAll = false;
  bool autoRinex = false;
  int downloadBar = 0;
  int conversionBar = 0;
  std::string conversionText;
  std::string medium;
  std::string freeSpace;
};

class DownloadRig : public ILinkSink, public IDownloadLink {
 public:
  struct Status {
    DownloadStatus status;
    std::string text;
  };

  DownloadRig(std::string downloadFolder, std::string settingsFile);
  ~DownloadRig() override;

  // Opens the serial port on the simulator's slave side and starts the pump.
  bool Connect(const std::string& portPath, int baud);
  void Disconnect();

  // Runs on the window thread and waits for it.
  void OnWindow(std::function<void(DownloadController&)> work);
  // Waits until the condition holds on the window thread's records.
  bool WaitFor(std::function<bool()> condition, std::chrono::milliseconds timeout);

  bool HasStatus(DownloadStatus status, const std::string& text) const;
  std::vector<std::string> LogLines() const;
  size_t RowCount();
  // The window's knowledge of its run, asked on the window thread.
  bool RunActive();

  // ILinkSink
  bool Post(LinkMessage message) override;
  void Send(LinkMessage message) override;
  bool WindowExists(LinkTarget) const override { return true; }
  void RepaintPane(WatchPane) override {}
  void ShowMessageBox(const std::string& text) override;
  void UpdatePositionSummary(const NmeaSolution&) override {}

  // IDownloadLink
  bool LinkUp() const override { return serial_ && serial_->IsOpen(); }
  bool Send(std::string_view bytes) override;

  platform::RealClock clock;
  ReceiverState receiverState;
  ReceiverFileMaps maps{receiverState.receiverStateLock};
  DownloadQueue queue;
  platform::ManualResetEvent unlinkEcho;
  std::atomic<bool> deleteIdle{true};
  RecordingDownloadView view;
  DownloadContext context;
  // The pump, standing for the data thread, takes lines only while this is set: a test resets it
  // to make a data thread that falls behind the link, and sets it again to let it catch up.
  platform::ManualResetEvent pumpRuns{true};

 private:
  void Pump();
  void HandleWindowMessage(platform::Message& message);
  void Record(std::function<void()> change);

  std::string downloadFolder_;
  RecordingFlags recording_;
  ConnectionIdentity connection_;
  ReplyCodecs codecs_;
  CFrameDispatchTable table_ = MakeStationdeskFrameTable();
  std::unique_ptr<CSerialConnection> serial_;
  std::unique_ptr<CDownloadWriter> downloadWriter_;
  std::unique_ptr<CFileWriter> fileWriter_;
  std::unique_ptr<CDownloadLineHandler> lines_;
  std::unique_ptr<DownloadController> controller_;
  std::unique_ptr<platform::ThreadQueue> writerQueue_;
  std::unique_ptr<platform::ThreadQueue> windowQueue_;
  std::atomic<bool> pumpStop_{false};
  std::thread pump_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Status> statuses_;
  std::vector<std::string> logLines_;
  std::vector<std::string> boxes_;
};
