#pragma once
// What a receiver link needs from the program that runs it. Stationdesk and Logfetcher build
// the same stream and serial classes and differ only in what they put here.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "stationdesk/core/LinkMessages.h"

namespace platform {
class Clock;
}
class BinaryFrame;
class CFrameDispatchTable;
class ILinkSink;
class ReceiverState;

// RecordingEnabled, OUTPUT_TYPE and flushPending.
struct RecordingFlags {
  std::atomic<bool> enabled{true};
  std::atomic<unsigned> outputType{RecordRaw | RecordLogLine};
  std::atomic<bool> flushPending{false};

  bool Records(RecordKind kind) const { return enabled.load() && (outputType.load() & kind); }
};

// The configuration reply block of a stream (0x6667, 0x666C).
using ConfigReplyBlock = std::array<uint8_t, 216>;

// Payload codecs of the configuration and Wi-Fi replies, supplied by the pages that own their
// layouts. Without a codec the data reply is counted and dropped.
struct ReplyCodecs {
  std::function<bool(const BinaryFrame&, ConfigReplyBlock&)> unpackConfig;
  // The number of access points, or a negative value for a frame that does not fit.
  std::function<int(const BinaryFrame&)> unpackWifiApList;
  std::function<bool(const BinaryFrame&)> unpackWifiStatus;
};

// The application's connection name (port base name or "DEMO") and ConnectionCounter, read by
// the file-writer thread when it names files.
class ConnectionIdentity {
 public:
  void Set(std::string name, int counter) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
    counter_ = counter;
  }
  std::pair<std::string, int> Get() const {
    std::lock_guard lock(mutex_);
    return {name_, counter_};
  }

 private:
  mutable std::mutex mutex_;
  std::string name_;
  int counter_ = 0;
};

// The replay slider and the "Loop" button.
struct ReplaySettings {
  // Above this speed the output pane's texts are thinned out.
  static constexpr int kFastSpeed = 4000;
  std::atomic<int> speed{4000};
  std::atomic<bool> loop{false};

  bool Fast() const { return speed.load() > kFastSpeed; }
};

// During a fast replay one kind of output text goes out at most once per 400 ms; the texts left
// out show as one "..." mark before the next. Each posting thread keeps its own.
class FastReplayThrottle {
 public:
  static constexpr int64_t kIntervalMs = 400;

  // False when the text is left out.
  bool Admit(int64_t nowMs) {
    if (nowMs - lastMs_ <= kIntervalMs) {
      skipped_ = true;
      return false;
    }
    lastMs_ = nowMs;
    return true;
  }
  // True once after texts were left out.
  bool TakeSkipped() { return std::exchange(skipped_, false); }
  void Reset() { *this = FastReplayThrottle{}; }

 private:
  int64_t lastMs_ = -1000000;
  bool skipped_ = false;
};

struct LinkContext {
  ILinkSink* sink = nullptr;
  ReceiverState* state = nullptr;
  RecordingFlags* recording = nullptr;
  const CFrameDispatchTable* frameTable = nullptr;
  const ReplyCodecs* codecs = nullptr;
  const platform::Clock* clock = nullptr;
  ConnectionIdentity* connection = nullptr;
  ReplaySettings* replay = nullptr;
  // Logfetcher shows no descriptive texts of received frames.
  bool showFrameTexts = true;
  // Logfetcher's worker serves received data before a waiting send.
  bool readBeforeWrite = false;
  // Run by the worker after it closed its link and handed over the raw remainder: Stationdesk
  // withdraws the request, reports the link closed and closes the recorded files.
  std::function<void()> linkEnded;
  // Run by the replay worker at the end of a file without loop.
  std::function<void()> replayFinished;
  // Run by the connection worker with each text line (without its line end) before the line
  // goes into the ring: the download takes its begin line here, so the writer hears of a
  // transfer before the transfer's first block, however late the data thread collects lines.
  std::function<void(std::string_view line)> lineCompleted;
};

// The parts every link is built on; a program then adds its own choices (codecs, connection,
// replay settings, options and hooks).
inline LinkContext LinkContextOn(ILinkSink& sink, ReceiverState& state, RecordingFlags& recording,
                                 const CFrameDispatchTable& frameTable,
                                 const platform::Clock& clock) {
  LinkContext context;
  context.sink = &sink;
  context.state = &state;
  context.recording = &recording;
  context.frameTable = &frameTable;
  context.clock = &clock;
  return context;
}

// Stationdesk's link: the parts above with its reply codecs, its connection and the replay
// settings; what is left are the options and hooks.
inline LinkContext LinkContextOn(ILinkSink& sink, ReceiverState& state, RecordingFlags& recording,
                                 const CFrameDispatchTable& frameTable, const ReplyCodecs& codecs,
                                 const platform::Clock& clock, ConnectionIdentity& connection,
                                 ReplaySettings& replay) {
  LinkContext context = LinkContextOn(sink, state, recording, frameTable, clock);
  context.codecs = &codecs;
  context.connection = &connection;
  context.replay = &replay;
  return context;
}
