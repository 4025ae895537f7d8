// Stationdesk's menu opens the download window, and a download runs end to end through the
// application's own data thread, sink and file-writer thread against the simulator, and is
// converted by the real Obsmill with the file's station id.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/CListEdit.h"
#include "stationdesk/core/download/CViewDownload.h"
#include "tests/common/PartialFiles.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

// Stationdesk as it runs: its session, main frame and data thread on the simulator's port, the
// receiver serving one real recording as 0115abc.dat, and the download window opened from the
// menu.
class DownloadApp : public ::testing::Test {
 protected:
  static constexpr uint64_t kStopAt = 40960;

  void Open(const simulator::DownloadProtocolHandler::Options& options = {}) {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    std::filesystem::create_directories(receiverFolder);
    std::filesystem::copy_file(
        std::string(ZELMOR_FIXTURES) + "/obsmill/multi_gnss_2023.bin",
        receiverFolder + "/0115abc.dat");
    original = ReadFile(receiverFolder + "/0115abc.dat");
    std::string settings = platform::SettingsFilePath();
    platform::WritePrivateProfileString(kOptionsSection, "DL", downloadFolder, settings);
    ASSERT_TRUE(sim.Start());
    sim.SetBaud(921600);
    receiver = std::make_shared<simulator::DownloadProtocolHandler>(receiverFolder, options);
    for (const auto& [name, id] : stationIds) receiver->SetStationId(name, id);
    sim.AddHandler(receiver);
    session =
        std::make_unique<StationdeskSession>(settings, ZELMOR_BIN_DIR, platform::DataFolder());
    frame = new CMainFrame(*session);
    frame->Show();
    session->StartDataThread();
    session->links.serial->SetPort(sim.SlavePath(), 921600);
    session->links.serialConnectRequest.Set();
    ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen(); }));
    wxCommandEvent open(wxEVT_MENU, WxId(ID_DOWNLOAD_FILE));
    frame->GetEventHandler()->ProcessEvent(open);
    window = dynamic_cast<CDownloadFile*>(wxWindow::FindWindowById(354, frame));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Pump([&] { return window->List()->GetItemCount() == 1; }));
  }

  void TearDown() override {
    if (frame) CloseAndDelete(*frame);
    session.reset();
  }

  wxWindow* Control(int id) { return window->FindWindow(id); }
  std::string Cell(int column) { return window->List()->Text(0, column); }
  // The receiver goes silent after kStopAt bytes of a transfer, and nothing converts.
  void OpenStalling() {
    simulator::DownloadProtocolHandler::Options stalling;
    stalling.stallAt = kStopAt;
    Open(stalling);
    if (!HasFatalFailure()) NoConversion();
  }
  // The file ticked and Download clicked; the download holds kStopAt bytes.
  void DownloadToTheStall() {
    Tick();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(input.Click(Control(window->ControlIds().download)));
    ASSERT_TRUE(Pump([&] { return BytesHeldFor(local) == kStopAt; }));
  }
  // Nothing converts: the test is about the download.
  void NoConversion() {
    ASSERT_TRUE(input.Click(Control(window->ControlIds().autoRinex)));
    ASSERT_TRUE(Pump([&] { return !window->AutoRinex(); }));
  }
  void Tick() {
    ASSERT_TRUE(input.ClickRowCheckBox(*window->List(), 0));
    ASSERT_TRUE(Pump([&] { return window->List()->IsItemChecked(0); }));
  }
  // The Station ID cell clicked and its text replaced by typing; the key that ends the edit is
  // the caller's.
  void TypeIntoStationId(const std::string& text) {
    CEditListCtrl& list = *window->List();
    ASSERT_TRUE(input.ClickCell(list, 0, 5));
    ASSERT_TRUE(Pump([&] {
      return list.Editor() && list.Editor()->IsShown() && RealInput::HasFocus(list.Editor());
    }));
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
    ASSERT_TRUE(input.Type(text));
    ASSERT_TRUE(Pump([&] { return list.Editor()->GetValue().utf8_string() == text; }))
        << list.Editor()->GetValue();
  }
  std::vector<std::string> SentStationIds() {
    std::vector<std::string> sent;
    for (const std::string& command : sim.ReceivedCommands())
      if (command.starts_with("filestxid ")) sent.push_back(command);
    return sent;
  }

  TempFolder temp;
  std::string receiverFolder = temp / "receiver";
  std::string downloadFolder = temp / "download";
  std::string local = downloadFolder + "/0115abc.dat";
  std::string original;
  std::map<std::string, std::string> stationIds;
  simulator::ReceiverSimulator sim;
  std::shared_ptr<simulator::DownloadProtocolHandler> receiver;
  platform::DialogScript script;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
  CDownloadFile* window = nullptr;
  RealInput input;
};

}  // namespace

TEST_F(DownloadApp, DownloadFileOpensTheWindowAndItsDownloadRunsThroughTheApplication) {
  stationIds["0115abc.dat"] = "base01";
  Open();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(window->IsShown());
  ASSERT_TRUE(Pump([&] { return Cell(5) == "base01"; }));
  window->List()->CheckItem(0, true);
  // Typed on the command line, the download goes through the window's bookkeeping.
  EXPECT_EQ(window->DownloadByName("0115abc.dat\r\n"), 0);
  ASSERT_TRUE(
      Pump([&] { return Cell(4) == "OK" || Cell(4).starts_with(kConvertFailedStatus); }, 60s));
  EXPECT_EQ(Cell(4), "OK");
  EXPECT_EQ(ReadFile(local), original);
  EXPECT_TRUE(std::filesystem::exists(downloadFolder + "/RINEX/0115abc/0115abc_base01.23o"));
  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_FALSE(window->Controller().RunActive());
}

// Through clicks alone, in the whole application: a download stopped in the middle is kept as
// a partial file, never under its final name, and "Continue Download" of the partial-file view
// finishes it byte for byte.
TEST_F(DownloadApp, ADownloadStoppedByItsButtonIsContinuedFromTheView) {
  OpenStalling();
  ASSERT_FALSE(HasFatalFailure());
  const std::string partial = local + "." + std::to_string(kStopAt);
  DownloadToTheStall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Click(Control(window->ControlIds().stop)));
  ASSERT_TRUE(Pump([&] { return Cell(4) == "FAILED"; })) << Cell(4);
  EXPECT_TRUE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(local));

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
  ASSERT_TRUE(input.Click(Control(window->ControlIds().view)));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 1; }));
  ASSERT_TRUE(Pump([&] { return Cell(4) == "OK"; }, 60s)) << Cell(4);
  EXPECT_EQ(ReadFile(local), original);
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_EQ(receiver->DownloadCommands().back(),
            "downloadfile 0115abc.dat " + std::to_string(kStopAt));
  EXPECT_TRUE(script.Boxes().empty());
}

// A file already whole on the PC is downloaded again and the link is cut: the whole copy stays as
// it was, the new bytes are kept beside it, and the row says the download failed.
TEST_F(DownloadApp, ACutLinkKeepsTheCompleteCopyBesideThePartial) {
  OpenStalling();
  ASSERT_FALSE(HasFatalFailure());
  std::filesystem::create_directories(downloadFolder);
  std::filesystem::copy_file(receiverFolder + "/0115abc.dat", local);
  DownloadToTheStall();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(ReadFile(local), original);
  sim.CutLink();
  ASSERT_TRUE(Pump([&] { return Cell(4) == "FAILED"; })) << Cell(4);
  EXPECT_EQ(ReadFile(local), original);
  EXPECT_EQ(ReadFile(local + "." + std::to_string(kStopAt)), original.substr(0, kStopAt));
  EXPECT_EQ(PartialFilesOf(local).size(), 1u);
}

// Stationdesk's window and data thread: a new listing without the id forgets it, so typing it
// again sends it; Escape drops an edit, and the window stays open.
TEST_F(DownloadApp, EachListingsStationIdsHoldAndEscapeDropsAnEdit) {
  stationIds["0115abc.dat"] = "old1";
  Open();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Pump([&] { return Cell(5) == "old1"; })) << Cell(5);

  receiver->SetStationId("0115abc.dat", "");
  const size_t commandsBefore = sim.ReceivedCommands().size();
  ASSERT_TRUE(input.Click(Control(window->ControlIds().refresh)));
  ASSERT_TRUE(Pump([&] {
    std::vector<std::string> commands = sim.ReceivedCommands();
    return commands.size() > commandsBefore && commands.back() == "readfilelist" &&
           window->List()->GetItemCount() == 1;
  }));
  EXPECT_EQ(Cell(5), kClickToEdit);
  TypeIntoStationId("old1");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return !SentStationIds().empty(); }));

  TypeIntoStationId("esc1");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return !window->List()->Editor()->IsShown(); }));
  EXPECT_EQ(Cell(5), "old1");
  EXPECT_TRUE(window->IsShown());
  TypeIntoStationId("new2");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_TAB));
  ASSERT_TRUE(Pump([&] { return SentStationIds().size() == 2; }));
  EXPECT_EQ(SentStationIds(),
            (std::vector<std::string>{"filestxid 0115abc.dat old1", "filestxid 0115abc.dat new2"}));
  EXPECT_EQ(receiver->StationIds()["0115abc.dat"], "new2");
}
