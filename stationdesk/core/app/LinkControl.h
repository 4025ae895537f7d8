#pragma once
// The application's commands on the receiver links (Stop, the restart of a running link, the
// firmware update's stop), over the link objects of StationdeskLinks. Its members name the
// parts of those objects that the windows use.

#include <atomic>
#include <string>

#include "stationdesk/core/link/StationdeskLinks.h"

class ILinkSink;

class LinkControl {
 public:
  LinkControl(StationdeskLinks& links, ILinkSink& sink);
  LinkControl(const LinkControl&) = delete;
  LinkControl& operator=(const LinkControl&) = delete;

  // CtestApp::OnStop: stops whichever link is requested.
  void OnStop();
  // Withdraws the serial request and stops the serial worker. False when the worker was still
  // running after the wait (the port may still be held).
  bool StopSerialLink();
  // Withdraws the replay request and stops the replay worker; false as above.
  bool StopReplay();
  // Without waiting.
  bool SerialRequested() const { return serialConnectRequest.IsSet(); }
  bool ReplayRequested() const { return replayConnectRequest.IsSet(); }
  bool AnyRequest() const { return SerialRequested() || ReplayRequested(); }
  bool SerialLinkOpen() const { return serial->IsOpen(); }

  void SetChosenReplayPath(std::string path) { core.requests.SetReplayPath(std::move(path)); }
  std::string ChosenReplayPath() const { return core.requests.ReplayPath(); }

  StationdeskLinks& core;
  ILinkSink& sink;
  platform::ManualResetEvent& appExitEvent;
  platform::ManualResetEvent& dataThreadDoneEvent;
  platform::ManualResetEvent& serialConnectRequest;
  platform::ManualResetEvent& replayConnectRequest;
  std::atomic<bool>& runRequested;
  RecordingFlags& recording;
  ReplaySettings& replay;
  ConnectionIdentity& connection;
  ReceiverState& state;
  CSerialConnection* const serial;
  CReceiverStream* const replayConnection;
};
