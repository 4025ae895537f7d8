#pragma once
// A link sink for tests: records every message (posted or sent), repaint and message box, from
// any thread, and lets a test wait for one to arrive.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "stationdesk/core/ILinkSink.h"

struct RecordedMessage {
  LinkTarget target;
  unsigned id;
  int64_t wParam;
  int64_t lParam;
  bool sent;
  std::string text;            // a text payload
  std::vector<uint8_t> bytes;  // a byte payload
  std::vector<int> ints;       // SignalObservation of a sent WM_SNR_SIGNAL
  const void* shared;
};

class RecordingLinkSink : public ILinkSink {
 public:
  bool Post(LinkMessage message) override;
  void Send(LinkMessage message) override;
  bool WindowExists(LinkTarget target) const override;
  void RepaintPane(WatchPane pane) override;
  void ShowMessageBox(const std::string& text) override;
  void UpdatePositionSummary(const NmeaSolution& solution) override;

  void SetWindowMissing(LinkTarget target);
  // Called on the sending thread while a sent message is handled (to read shared data).
  void OnSend(std::function<void(const LinkMessage&)> handler);

  std::vector<RecordedMessage> Messages() const;
  std::vector<RecordedMessage> Messages(unsigned id) const;
  std::vector<std::string> Texts(OutputKind kind) const;
  std::vector<WatchPane> Repaints() const;
  std::vector<std::string> Boxes() const;
  std::vector<NmeaSolution> Summaries() const;
  bool WaitFor(std::function<bool(const RecordingLinkSink&)> condition,
               std::chrono::milliseconds timeout) const;
  void Clear();

 private:
  void Record(const LinkMessage& message, bool sent);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  uint64_t version_ = 0;
  std::vector<RecordedMessage> messages_;
  std::vector<WatchPane> repaints_;
  std::vector<std::string> boxes_;
  std::vector<NmeaSolution> summaries_;
  std::set<LinkTarget> missing_;
  std::function<void(const LinkMessage&)> onSend_;
};
