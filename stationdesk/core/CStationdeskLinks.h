#pragma once
// Stationdesk's receiver link objects: the events, the serial and the replay connection and the
// shared state the link threads and the windows meet on. The application builds it once,
// before any thread starts; everything in it lives until the application ends.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/ManualResetEvent.h"
#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/CReceiverStream.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"

class ILinkSink;

class CStationdeskLinks {
 public:
  CStationdeskLinks(ILinkSink& sink, const platform::Clock& clock);
  ~CStationdeskLinks();
  CStationdeskLinks(const CStationdeskLinks&) = delete;
  CStationdeskLinks& operator=(const CStationdeskLinks&) = delete;

  // CtestApp::OnStop: stops whichever link is requested.
  void OnStop();
  // Withdraws the serial request and stops the serial worker. False when the worker was still
  // running after the wait (the port may still be held).
  bool StopSerialLink();
  // Withdraws the replay request and stops the replay worker.
  bool StopReplay();
  // Without waiting.
  bool SerialRequested() const { return serialConnectRequest.IsSet(); }
  bool ReplayRequested() const { return replayConnectRequest.IsSet(); }
  bool AnyRequest() const { return SerialRequested() || ReplayRequested(); }
  bool SerialLinkOpen() const { return serial->IsOpen(); }

  void SetChosenReplayPath(std::string path);
  std::string ChosenReplayPath() const;

  // The link-ended step of both workers: the request is withdrawn, the link reported closed and
  // the recorded files closed.
  void OnLinkEnded(bool serialLink);

  ILinkSink& sink;
  const platform::Clock& clock;

  platform::ManualResetEvent appExitEvent;
  platform::ManualResetEvent dataThreadDoneEvent;
  platform::ManualResetEvent serialConnectRequest;
  platform::ManualResetEvent replayConnectRequest;
  platform::ManualResetEvent unlinkEchoEvent;

  RecordingFlags recording;
  ReplaySettings replay;
  ConnectionIdentity connection;
  ReceiverState state;
  ReplyCodecs codecs;
  std::atomic<bool> runRequested{false};

  const CFrameDispatchTable frameTable;
  std::unique_ptr<CSerialConnection> serial;
  std::unique_ptr<CReceiverStream> replayConnection;

 private:
  LinkContext MakeContext(bool serialLink);

  mutable std::mutex pathMutex_;
  std::string chosenReplayPath_;
};
