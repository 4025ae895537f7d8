#include "stationdesk/config/FixedPositionDeleter.h"

#include "platform/ManualResetEvent.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/StoredPositionCommands.h"

FixedPositionDeleter::~FixedPositionDeleter() {
  Join();
}

bool FixedPositionDeleter::Start(std::vector<std::string> markIds, IConfigSender& sender,
                                 platform::ManualResetEvent& echo,
                                 std::function<void(int, int)> progress,
                                 std::function<void()> done) {
  if (running_) return false;
  Join();
  running_ = true;
  worker_ = std::thread([this, ids = std::move(markIds), &sender, &echo,
                         progress = std::move(progress), done = std::move(done)] {
    const int total = static_cast<int>(ids.size());
    for (int i = 0; i < total; ++i) {
      echo.Wait(kEchoWaitMs);
      echo.Reset();
      if (sender.LinkOpen())
        sender.SendText(DeleteFixedPositionCommand(ids[static_cast<size_t>(i)]));
      if (progress) progress(total, i + 1);
    }
    if (sender.LinkOpen()) sender.SendText(kSavePositions);
    if (done) done();
    running_ = false;
  });
  return true;
}

void FixedPositionDeleter::Join() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}
