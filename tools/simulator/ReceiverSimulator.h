#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/simulator/CommandHandler.h"
#include "tools/simulator/InputSplitter.h"
#include "tools/simulator/LinePacer.h"
#include "tools/simulator/ReplyScript.h"
#include "tools/simulator/SimulatorLink.h"

namespace simulator {

// Plays the receiver's side of a serial link on the master side of a pseudo-terminal; the
// program under test opens SlavePath() as its serial port.
//
// For each received command line it sends the receiver's echo "Input: - <command>\r\n", then
// asks the handlers in the order they were added, then the reply script. Output (replies and
// the streamed recording) leaves at Baud()/10 bytes a second unless pacing is off. While the
// slave side is closed, what the receiver sends is lost, as on a real line (a delayed reply that
// falls due after the port was opened again is delivered); the stream waits for an opener,
// and output for one waits until it has flushed its port's input, as the programs do on opening.
// With RequireMatchingBaud the receiver hears and answers only an opener whose line speed
// equals Baud(); otherwise its bytes are garbage to it, and its output garbage to the opener,
// so nothing is interpreted and nothing is delivered.
class ReceiverSimulator : public SimulatorLink {
 public:
  using Clock = std::chrono::steady_clock;

  ReceiverSimulator();
  ~ReceiverSimulator() override;
  ReceiverSimulator(const ReceiverSimulator&) = delete;
  ReceiverSimulator& operator=(const ReceiverSimulator&) = delete;

  // Opens the pseudo-terminal and starts the simulator's thread. On failure returns false and
  // says why in *error.
  bool Start(std::string* error = nullptr);
  // Ends the thread and closes the master side.
  void Stop();
  const std::string& SlavePath() const { return slavePath_; }

  // Closes the master side at once, as when the receiver is unplugged: the opener's reads and
  // writes fail from then on. The simulator stays idle until Stop.
  void CutLink();
  bool LinkCut() const { return linkCut_; }

  // Settings; any of them may change while the simulator runs.
  void SetRequireMatchingBaud(bool on) { requireMatchingBaud_ = on; }
  void SetPacing(bool on) { pacing_ = on; }
  void SetReplyScript(ReplyScript script);
  void AddRule(ReplyRule rule);
  void AddHandler(std::shared_ptr<CommandHandler> handler);

  // Streams a recording after what is queued; lines of the recording are kept whole between
  // replies. Loop: start again at the end.
  void StreamBytes(std::string bytes, bool loop);
  bool StreamFile(const std::string& path, bool loop);
  void StopStream();
  bool Streaming() const;
  uint64_t BytesSent() const { return bytesSent_; }

  // Everything received, whether interpreted or not.
  std::string Received() const;
  // The command lines interpreted, in order, each once its handler or script has acted on it.
  std::vector<std::string> ReceivedCommands() const;
  // Appends every received byte to a file too (from now on).
  bool RecordTo(const std::string& path);
  bool WaitForReceived(std::string_view text, std::chrono::milliseconds timeout) const;
  bool WaitForCommand(std::string_view command, std::chrono::milliseconds timeout) const;

  // SimulatorLink; usable from any thread.
  void Send(std::string_view bytes) override;
  void SendLine(std::string_view text) override;
  void SendAfter(std::chrono::milliseconds delay, std::string bytes) override;
  int Baud() const override { return baud_; }
  void SetBaud(int baud) override { baud_ = baud; }
  int OpenerBaud() const override;
  void SetEcho(bool on) override { echo_ = on; }
  void TakeRawStream(CommandHandler& handler) override;
  void ReleaseRawStream() override;

 private:
  struct Delayed {
    Clock::time_point due;
    std::string bytes;
  };

  void Run();
  bool WaitOrStop(std::chrono::milliseconds time);
  void CloseMaster();
  void NoteOpener(bool open);
  void DropOutput();
  bool OpenerReady(Clock::time_point now);
  void GiveUpStoppedFrame(Clock::time_point now);
  void HandleItems(std::vector<InputSplitter::Item> items);
  void ReadInput();
  void Interpret(std::string_view bytes);
  void HandleLine(const std::string& line);
  // The reply the script gives the line, queued; mutex_ held.
  void QueueScriptedReply(const std::string& line);
  void HandleFrame(const std::string& frame);
  void ReleaseDueReplies(Clock::time_point now);
  void FeedStream();
  void WriteOutput(Clock::time_point now);
  bool BaudAccepted() const;
  std::vector<std::shared_ptr<CommandHandler>> Handlers() const;

  std::string slavePath_;
  std::atomic<int> master_{-1};  // closed only by the simulator's thread once it runs
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cutRequested_{false};
  std::atomic<bool> linkCut_{false};
  std::atomic<bool> openerPresent_{false};
  std::atomic<bool> requireMatchingBaud_{false};
  std::atomic<bool> pacing_{true};
  std::atomic<bool> echo_{true};
  std::atomic<int> baud_{115200};
  std::atomic<uint64_t> bytesSent_{0};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  ReplyScript script_;
  std::vector<std::shared_ptr<CommandHandler>> handlers_;
  CommandHandler* rawHolder_ = nullptr;
  std::string output_;
  std::vector<Delayed> delayed_;
  std::string stream_;
  size_t streamPos_ = 0;
  bool streamLoop_ = false;
  bool streaming_ = false;
  std::string received_;
  std::vector<std::string> commands_;
  std::ofstream recordFile_;

  // Only the simulator's thread uses these.
  InputSplitter splitter_;
  Clock::time_point lastInput_{};
  LinePacer pacer_;
  bool openerFlushed_ = false;
  Clock::time_point openerSince_{};
};

}  // namespace simulator
