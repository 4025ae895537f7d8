#pragma once
// Stationdesk's receiver link objects in one place: the shared receiver state, the recording
// flags, the connect requests, theSerialConnection, theReplayConnection and the data thread,
// wired together. The window layer gives it the sink that reaches its windows.

#include <memory>

#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/CReceiverStream.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/link/CDataThread.h"
#include "stationdesk/core/link/LinkRequests.h"

class StationdeskLinks {
 public:
  StationdeskLinks(ILinkSink& sink, const platform::Clock& clock,
                   IDownloadLineHandler* download = nullptr);
  ~StationdeskLinks();
  StationdeskLinks(const StationdeskLinks&) = delete;
  StationdeskLinks& operator=(const StationdeskLinks&) = delete;

  // Starts DataThreadProc.
  void Start();
  // Sets AppExitEvent and waits for the data thread.
  void Shutdown();

  ReceiverState state;
  RecordingFlags recording;
  ReplaySettings replay;
  ConnectionIdentity connection;
  LinkRequests requests;
  ReplyCodecs codecs;
  CFrameDispatchTable frameTable;

  CSerialConnection& Serial() { return *serial_; }
  CReceiverStream& Replay() { return *replay_; }
  CDataThread& DataThread() { return *dataThread_; }

 private:
  LinkContext BaseContext(IDownloadLineHandler* download);

  ILinkSink& sink_;
  const platform::Clock& clock_;
  std::unique_ptr<CSerialConnection> serial_;
  std::unique_ptr<CReceiverStream> replay_;
  std::unique_ptr<CDataThread> dataThread_;
};
