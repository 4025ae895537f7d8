#pragma once
// Binary frames dispatched by message id: one row per id with its name, the message lengths it
// accepts and its handler. A row without a handler is known and ignored; unknown ids are counted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/LinkContext.h"

class ILinkSink;
class ReceiverState;

// What a frame handler may touch; it runs on the link's worker thread.
struct FrameHandlerContext {
  ILinkSink& sink;
  ReceiverState& state;
  const RecordingFlags& recording;
  const ReplyCodecs& codecs;
  ConfigReplyBlock& configReplyBlock;
};

using FrameHandler = std::function<void(const BinaryFrame&, FrameHandlerContext&)>;

struct FrameDispatchEntry {
  uint16_t id = 0;
  std::string name;
  size_t minLength = 0;  // message length field
  size_t maxLength = 0xFFFF;
  FrameHandler handler;
};

enum class DispatchOutcome { Handled, Ignored, Unknown, BadLength };

class CFrameDispatchTable {
 public:
  explicit CFrameDispatchTable(std::vector<FrameDispatchEntry> rows);

  DispatchOutcome Dispatch(const BinaryFrame& frame, FrameHandlerContext& context) const;
  const FrameDispatchEntry* Find(uint16_t id) const;
  const std::vector<FrameDispatchEntry>& Rows() const { return rows_; }
  // For the code that supplies a handler later (download blocks, configuration payloads). Call
  // before any link runs.
  bool SetHandler(uint16_t id, FrameHandler handler);

  uint64_t UnknownCount() const { return unknown_.load(); }

 private:
  std::vector<FrameDispatchEntry> rows_;
  mutable std::atomic<uint64_t> unknown_{0};
};
