#pragma once
// For the configuration window tests: the running program's session and main frame over a
// fresh data folder, and the receiver simulator on a pseudo-terminal as its serial port.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/DialogScript.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "tests/common/TempFolder.h"
#include "tools/simulator/ReceiverSimulator.h"

class ConfigWindowFixture : public ::testing::Test {
 protected:
  ConfigWindowFixture();
  ~ConfigWindowFixture() override;

  // The simulator answers through the handler, as fast as the link reads.
  void StartReceiver(std::shared_ptr<simulator::CommandHandler> handler);
  // builtInModel: the model the build is for; empty keeps the session's own.
  void OpenFrame(const std::string& builtInModel = "");
  // Connects the running data thread to the simulator and waits for the link to be open and
  // ready() to hold.
  void ConnectSerial(const std::function<bool()>& ready = [] { return true; });
  // Fixes posted from another thread as the data thread posts them, 110 around 22.5 N
  // 113.25 E 50 m, half a metre either way; true when all are posted and done() holds.
  bool FeedFixesUntil(const std::function<bool()>& done);

  TempFolder temp;
  platform::DialogScript dialogs;
  simulator::ReceiverSimulator sim;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
};
