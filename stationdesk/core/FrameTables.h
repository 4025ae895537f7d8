#pragma once
// The binary frame dispatch tables of the programs that run a receiver link.

#include "stationdesk/core/CFrameDispatchTable.h"

// Message ids of the receiver logs the programs act on.
enum ReceiverLogId : uint16_t {
  LogBestPos = 42,
  LogRange = 43,
  LogTimeText = 83,
  LogPassThrough233 = 233,
  LogPassThrough234 = 234,
  LogPassThrough607 = 607,
  LogHeading = 971,
  LogDownloadBlock = 9188,
};

// Stationdesk: command replies, RANGE, heading, pass-through payloads; the download block and
// the configuration and Wi-Fi payload codecs are supplied by the code that owns their layouts.
CFrameDispatchTable MakeStationdeskFrameTable();
// Logfetcher acts only on the download block.
CFrameDispatchTable MakeLogfetcherFrameTable();

// Handlers, each of one message id.
void HandleIdentityReply(const BinaryFrame& frame, FrameHandlerContext& context);
void HandleNetworkReply(const BinaryFrame& frame, FrameHandlerContext& context);
void HandleSettingReply(const BinaryFrame& frame, FrameHandlerContext& context);
void HandleHeading(const BinaryFrame& frame, FrameHandlerContext& context);
void HandlePassThrough(const BinaryFrame& frame, FrameHandlerContext& context);
void HandleRange(const BinaryFrame& frame, FrameHandlerContext& context);
