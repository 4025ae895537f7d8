#include "stationdesk/core/download/DeleteFilesWorker.h"

#include <chrono>

#include "platform/ManualResetEvent.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"

DeleteFilesWorker::DeleteFilesWorker(DownloadContext context, std::atomic<bool>& deleteIdle,
                                     Timing timing)
    : context_(std::move(context)), deleteIdle_(deleteIdle), timing_(timing) {}

DeleteFilesWorker::~DeleteFilesWorker() {
  deleteIdle_ = true;
  Join();
}

void DeleteFilesWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

void DeleteFilesWorker::Start(std::vector<std::string> receiverNames) {
  Join();
  thread_ =
      std::thread([this, names = std::move(receiverNames)]() mutable { Run(std::move(names)); });
}

void DeleteFilesWorker::WaitForEcho() {
  platform::ManualResetEvent& echo = *context_.unlinkEchoEvent;
  for (int waited = 0; waited < timing_.echoWaitMs; waited += timing_.pollMs) {
    if (echo.Wait(timing_.pollMs)) break;
    // A link that is gone will never echo.
    if (!context_.link->LinkUp()) break;
  }
  echo.Reset();
}

void DeleteFilesWorker::Run(std::vector<std::string> names) {
  for (int waited = 0; waited < timing_.startDelayMs && !deleteIdle_.load();
       waited += timing_.pollMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(timing_.pollMs));
  size_t done = 0;
  for (const std::string& name : names) {
    if (deleteIdle_.load() || !context_.link->LinkUp()) break;
    context_.link->Send(UnlinkFileCommand(name));
    WaitForEcho();
    ++done;
    context_.sink->Send(MakeLinkMessage(context_.options.frameTarget, WM_DOWNLOAD_PROGRESS,
                                        static_cast<int64_t>(names.size()),
                                        static_cast<int64_t>(done)));
  }
  context_.sink->Post(MakeLinkMessage(context_.options.frameTarget, WM_DELETE_FILES_DONE));
  deleteIdle_ = true;
}
