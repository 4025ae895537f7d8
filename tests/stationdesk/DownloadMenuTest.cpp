// Stationdesk's menu opens the download window, and a download runs end to end through the
// application's own data thread, sink and file-writer thread against the simulator, and is
// converted by the real Obsmill with the file's station id.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <cstdlib>
#include <filesystem>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/CViewDownload.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

TEST(DownloadMenu, DownloadFileOpensTheWindowAndItsDownloadRunsThroughTheApplication) {
  TempFolder temp;
  ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
  std::string receiverFolder = temp / "receiver";
  std::string downloadFolder = temp / "download";
  std::filesystem::create_directories(receiverFolder);
  std::filesystem::copy_file(
      std::string(ZELMOR_FIXTURES) + "/obsmill/multi_gnss_2023.bin",
      receiverFolder + "/0115abc.dat");
  std::string original = ReadFile(receiverFolder + "/0115abc.dat");
  std::string settings = platform::SettingsFilePath();
  platform::WritePrivateProfileString(kOptionsSection, "DL", downloadFolder, settings);

  simulator::ReceiverSimulator sim;
  ASSERT_TRUE(sim.Start());
  sim.SetBaud(921600);
  auto receiver = std::make_shared<simulator::DownloadProtocolHandler>(
      receiverFolder, simulator::DownloadProtocolHandler::Options());
  receiver->SetStationId("0115abc.dat", "base01");
  sim.AddHandler(receiver);
  platform::DialogScript script;
  auto session =
      std::make_unique<StationdeskSession>(settings, ZELMOR_BIN_DIR, platform::DataFolder());
  auto* frame = new CMainFrame(*session);
  session->StartDataThread();
  session->links.serial->SetPort(sim.SlavePath(), 921600);
  session->links.serialConnectRequest.Set();
  ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen(); }));

  wxCommandEvent open(wxEVT_MENU, WxId(ID_DOWNLOAD_FILE));
  frame->GetEventHandler()->ProcessEvent(open);
  auto* window = dynamic_cast<CDownloadFile*>(wxWindow::FindWindowById(354, frame));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  ASSERT_TRUE(Pump([&] {
    return window->List()->GetItemCount() == 1 && window->List()->Text(0, 5) == "base01";
  }));
  window->List()->CheckItem(0, true);
  // Typed on the command line, the download goes through the window's bookkeeping.
  EXPECT_EQ(window->DownloadByName("0115abc.dat\r\n"), 0);
  ASSERT_TRUE(Pump(
      [&] {
        return window->List()->Text(0, 4) == "OK" ||
               window->List()->Text(0, 4) == "RINEX Convert NG";
      },
      60s));
  EXPECT_EQ(window->List()->Text(0, 4), "OK");
  EXPECT_EQ(ReadFile(downloadFolder + "/0115abc.dat"), original);
  EXPECT_TRUE(std::filesystem::exists(downloadFolder + "/RINEX/0115abc/0115abc_base01.23o"));
  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_FALSE(window->Controller().RunActive());

  CloseAndDelete(*frame);
  session.reset();
}

// Through clicks alone, in the whole application: a download stopped in the middle is kept as
// a partial file, never under its final name, and "Continue Download" of the partial-file view
// finishes it byte for byte.
TEST(DownloadMenu, ADownloadStoppedByItsButtonIsContinuedFromTheView) {
  TempFolder temp;
  ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
  std::string receiverFolder = temp / "receiver";
  std::string downloadFolder = temp / "download";
  std::filesystem::create_directories(receiverFolder);
  std::filesystem::copy_file(
      std::string(ZELMOR_FIXTURES) + "/obsmill/multi_gnss_2023.bin",
      receiverFolder + "/0115abc.dat");
  const std::string original = ReadFile(receiverFolder + "/0115abc.dat");
  std::string settings = platform::SettingsFilePath();
  platform::WritePrivateProfileString(kOptionsSection, "DL", downloadFolder, settings);

  constexpr uint64_t kStopAt = 40960;
  simulator::ReceiverSimulator sim;
  ASSERT_TRUE(sim.Start());
  sim.SetBaud(921600);
  simulator::DownloadProtocolHandler::Options stalling;
  stalling.stallAt = kStopAt;
  auto receiver = std::make_shared<simulator::DownloadProtocolHandler>(receiverFolder, stalling);
  sim.AddHandler(receiver);
  platform::DialogScript script;
  auto session =
      std::make_unique<StationdeskSession>(settings, ZELMOR_BIN_DIR, platform::DataFolder());
  auto* frame = new CMainFrame(*session);
  frame->Show();
  session->StartDataThread();
  session->links.serial->SetPort(sim.SlavePath(), 921600);
  session->links.serialConnectRequest.Set();
  ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen(); }));
  wxCommandEvent open(wxEVT_MENU, WxId(ID_DOWNLOAD_FILE));
  frame->GetEventHandler()->ProcessEvent(open);
  auto* window = dynamic_cast<CDownloadFile*>(wxWindow::FindWindowById(354, frame));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Pump([&] { return window->List()->GetItemCount() == 1; }));
  // Nothing converts: the test is about the download.
  RealInput input;
  ASSERT_TRUE(input.Click(window->FindWindow(window->ControlIds().autoRinex)));
  ASSERT_TRUE(Pump([&] { return !window->AutoRinex(); }));

  const std::string local = downloadFolder + "/0115abc.dat";
  const std::string partial = local + "." + std::to_string(kStopAt);
  ASSERT_TRUE(input.ClickRowCheckBox(*window->List(), 0));
  ASSERT_TRUE(Pump([&] { return window->List()->IsItemChecked(0); }));
  ASSERT_TRUE(input.Click(window->FindWindow(window->ControlIds().download)));
  ASSERT_TRUE(Pump([&] {
    std::error_code missing;
    return std::filesystem::file_size(local, missing) == kStopAt && !missing;
  }));
  ASSERT_TRUE(input.Click(window->FindWindow(window->ControlIds().stop)));
  ASSERT_TRUE(Pump([&] { return std::filesystem::exists(partial); }));
  EXPECT_FALSE(std::filesystem::exists(local));
  ASSERT_TRUE(Pump([&] { return window->List()->Text(0, 4) == "FAILED"; }))
      << window->List()->Text(0, 4);

  receiver->SetOptions(simulator::DownloadProtocolHandler::Options());
  script.FinishNextDialog(wxID_OK, [&](wxDialog& view) {
    view.Show();
    auto* list = static_cast<CViewDownload&>(view).List();
    ASSERT_EQ(list->GetItemCount(), 1);
    ASSERT_TRUE(input.ClickRowCheckBox(*list, 0));
    ASSERT_TRUE(Pump([&] { return list->IsItemChecked(0); }));
    ASSERT_TRUE(input.Click(view.FindWindow(CViewDownload::IDC_CONTINUE)));
    ASSERT_TRUE(Pump([&] { return !view.IsShown(); }));
  });
  ASSERT_TRUE(input.Click(window->FindWindow(window->ControlIds().view)));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 1; }));
  ASSERT_TRUE(Pump([&] { return window->List()->Text(0, 4) == "OK"; }, 60s))
      << window->List()->Text(0, 4);
  EXPECT_EQ(ReadFile(local), original);
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_EQ(receiver->DownloadCommands().back(),
            "downloadfile 0115abc.dat " + std::to_string(kStopAt));
  EXPECT_TRUE(script.Boxes().empty());

  CloseAndDelete(*frame);
  session.reset();
}
