#pragma once
// Everything a stream needs, built for a test: the recording sink, a manual clock, the shared
// state and Stationdesk's frame table.

#include "platform/ManualClock.h"
#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"
#include "tests/stationdesk/RecordingLinkSink.h"

struct LinkTestContext {
  RecordingLinkSink sink;
  ReceiverState state;
  RecordingFlags recording;
  ReplyCodecs codecs;
  CFrameDispatchTable table = MakeStationdeskFrameTable();
  platform::ManualClock clock;
  ConnectionIdentity connection;
  ReplaySettings replay;

  LinkContext Context() {
    return LinkContextOn(sink, state, recording, table, codecs, clock, connection, replay);
  }
};
