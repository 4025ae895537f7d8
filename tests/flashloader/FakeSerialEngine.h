/*
 * Replaces the serial engine, the log and the two wizard views with in-memory versions, so page
 * logic can run without a port or a window. A test sets the engine's function members to decide
 * how opening and sending a file turn out, and Deliver feeds received bytes to whichever callback
 * is installed. The log and the views keep what they are given for later comparison, and the views
 * answer questions with a preset reply.
 */
#pragma once
// A scripted engine and recording views for the page logic tests.

#include "flashloader/CSelectFileMachine.h"
#include "flashloader/CSendUpdateMachine.h"
#include "flashloader/ILogSink.h"
#include "flashloader/ISerialEngine.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace flashloader::testing {

class FakeSerialEngine : public ISerialEngine {
 public:
  struct Opening {
    std::string port;
    int baud;
  };

  std::function<bool(const std::string& port, int baud)> openResult = [](const std::string&, int) {
    return true;
  };
  // The script gets the engine itself, so it can watch aborted or call Deliver during the
  // transfer. Returning normally means success; a failure is reported by throwing.
  std::function<void(const std::string& path, const ProgressCallback& progress,
                     FakeSerialEngine& self)>
      sendFile = [](const std::string&, const ProgressCallback&, FakeSerialEngine&) {};

  std::string openFailure = "No such file or directory";
  // Holds every attempt, failed ones included, with the port and rate set at that moment.
  std::vector<Opening> opens;
  std::vector<std::string> sent;
  int closes = 0;
  int purges = 0;
  // ResetWriteEvent leaves this alone, so a test sets it to false to keep a page waiting for its
  // write.
  bool writeDone = true;
  bool open = false;
  // Atomic because the abort may come from another thread than the one running sendFile. It is not
  // cleared here between transfers.
  std::atomic<bool> aborted{false};

  void SetPort(const std::string& name, int baud) override {
    port_ = name;
    baud_ = baud;
  }
  bool Open() override {
    opens.push_back({port_, baud_});
    open = openResult(port_, baud_);
    return open;
  }
  std::string OpenFailure() const override { return open ? "" : openFailure; }
  // Counts calls even when already closed. Dropping the callback makes a later Deliver do nothing,
  // while the port name and rate are kept.
  void Close() override {
    ++closes;
    open = false;
    callback_ = nullptr;
  }
  void Send(const uint8_t* data, size_t count) override {
    sent.emplace_back(reinterpret_cast<const char*>(data), count);
  }
  void ResetWriteEvent() override {}
  bool WriteDone() const override { return writeDone; }
  void Purge(bool) override { ++purges; }
  void SetRxCallback(void* context, RxCallback function) override {
    context_ = context;
    callback_ = function;
  }
  void SendFile(const std::string& path, const ProgressCallback& progress) override {
    sendFile(path, progress, *this);
  }
  void AbortTransfer() override { aborted = true; }

  // Bytes from the receiver, as the I/O thread would hand them on.
  void Deliver(const std::string& bytes) {
    // Runs the callback on the caller's thread and returns after it. Without a callback the bytes
    // are dropped, not kept for the next one.
    if (callback_)
      callback_(context_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::string LastSent() const { return sent.empty() ? std::string() : sent.back(); }

 private:
  std::string port_;
  int baud_ = 0;
  void* context_ = nullptr;
  RxCallback callback_ = nullptr;
};

// Locked because lines can come from a transfer thread while the test reads them.
class RecordingLog : public ILogSink {
 public:
  void WriteLine(std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  }
  std::vector<std::string> Lines() const {
    // Returns a copy made under the lock, so the caller can go through it while more lines arrive.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Has(const std::string& line) const {
    // Lines takes the lock itself; holding mutex_ here as well would deadlock, as std::mutex is
    // not recursive. Only a whole line matches, not a part of one.
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class RecordingSelectFileView : public ISelectFileView {
 public:
  std::string status;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  unsigned buttons = 0;
  // Stays -1 until the page selects a rate, which tells no selection from index 0.
  int selectedBaud = -1;
  bool movedOn = false;

  void SetStatus(const std::string& text) override { status = text; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // Keeps the question and ignores the second string. The reply is whatever answer holds at the
  // time of the call.
  bool AskYesNo(const std::string& text, const std::string&) override {
    questions.push_back(text);
    return answer;
  }
  void SetWizardButtons(unsigned b) override { buttons = b; }
  void SelectTransferBaud(int index) override { selectedBaud = index; }
  void GoToTransferPage() override { movedOn = true; }
};

class RecordingSendUpdateView : public ISendUpdateView {
 public:
  // Both bars start at -1, so a bar that was never set differs from one set to 0. Only the latest
  // value is kept, while messages and questions pile up in order.
  int transferBar = -1;
  int flashBar = -1;
  std::string transferText;
  std::string flashText;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  unsigned buttons = 0;
  bool cancelEnabled = true;
  bool ended = false;

  void SetTransferBar(int value) override { transferBar = value; }
  void SetFlashBar(int value) override { flashBar = value; }
  void SetTransferText(const std::string& text) override { transferText = text; }
  void SetFlashText(const std::string& text) override { flashText = text; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text, const std::string&) override {
    questions.push_back(text);
    return answer;
  }
  void SetWizardButtons(unsigned b) override { buttons = b; }
  void EnableCancel(bool enable) override { cancelEnabled = enable; }
  void EndWizard() override { ended = true; }
};

}  // namespace flashloader::testing
