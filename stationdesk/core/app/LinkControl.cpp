#include "stationdesk/core/app/LinkControl.h"

namespace {

constexpr int kRequestWaitMs = 20;

}  // namespace

LinkControl::LinkControl(StationdeskLinks& links, ILinkSink& linkSink)
    : core(links),
      sink(linkSink),
      appExitEvent(links.requests.appExitEvent),
      dataThreadDoneEvent(links.requests.dataThreadDoneEvent),
      serialConnectRequest(links.requests.serialConnectRequest),
      replayConnectRequest(links.requests.replayConnectRequest),
      runRequested(links.requests.runRequested),
      recording(links.recording),
      replay(links.replay),
      connection(links.connection),
      state(links.state),
      serial(&links.Serial()),
      replayConnection(&links.Replay()) {}

void LinkControl::OnStop() {
  int which = platform::ManualResetEvent::WaitForAny({&serialConnectRequest, &replayConnectRequest},
                                                     kRequestWaitMs);
  if (which == 1) {
    StopReplay();
    runRequested = false;
  } else if (which == 0) {
    StopSerialLink();
    runRequested = false;
  }
}

bool LinkControl::StopSerialLink() {
  core.DataThread().StopSerialLink();
  return !serial->WorkerRunning();
}

bool LinkControl::StopReplay() {
  replayConnectRequest.Reset();
  replayConnection->Stop();
  return !replayConnection->WorkerRunning();
}
