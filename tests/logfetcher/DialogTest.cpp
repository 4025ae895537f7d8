// The main dialog under a virtual display, on its real 1 s timer, against the receiver simulator.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "logfetcher/CLogfetcherDlg.h"
#include "platform/DialogScript.h"
#include "platform/Profile.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "tests/common/PartialFiles.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/TempFolder.h"
#include "tests/logfetcher/BaudSwitchingReceiver.h"
#include "tools/simulator/BaudSwitchHandler.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kRecording = std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat";
constexpr const char* kReceiverName = "0115rcv1.dat";
constexpr int kDownloadButton = 1122;

template <class T>
T* Control(wxWindow& dialog, int id) {
  auto* control = dynamic_cast<T*>(dialog.FindWindow(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

void Click(wxWindow& dialog, int id) {
  auto* button = Control<wxButton>(dialog, id);
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

class DialogTest : public ::testing::Test {
 protected:
  void StartReceiver(int baud, const std::string& port = "COM1") {
    StartBaudSwitchingReceiver(sim, baud, port, receiver);
    if (HasFatalFailure()) return;
    platform::WritePrivateProfileString("OPTIONS", "DL", DownloadFolder(), SettingsFile());
    dialog = std::make_unique<CLogfetcherDlg>(nullptr, SettingsFile(), ZELMOR_BIN_DIR);
    dialog->Show();
    Control<wxComboBox>(*dialog, IDC_DOWNLOAD_PORT)->SetValue(sim.SlavePath());
  }

  void TearDown() override { dialog.reset(); }

  std::string SettingsFile() const { return folder.File("zelmor.ini"); }
  std::string DownloadFolder() const { return folder.File("download"); }
  bool DownloadShown() const { return dialog->DownloadWindow()->IsShown(); }

  TempFolder folder;
  platform::DialogScript script;
  simulator::ReceiverSimulator sim;
  std::shared_ptr<simulator::BaudSwitchHandler> receiver;
  std::unique_ptr<CLogfetcherDlg> dialog;
};

}  // namespace

TEST_F(DialogTest, StartSwitchesTheSpeedAndShowsTheDownloadWindow) {
  StartReceiver(115200);
  Control<wxChoice>(*dialog, IDC_DOWNLOAD_SPEED)->SetSelection(1);  // 460800
  Click(*dialog, IDC_DOWNLOAD_START);
  EXPECT_FALSE(Control<wxButton>(*dialog, IDC_DOWNLOAD_START)->IsEnabled());
  ASSERT_TRUE(Pump([&] { return DownloadShown(); }, 20s));
  EXPECT_TRUE(Control<wxButton>(*dialog, IDC_DOWNLOAD_START)->IsEnabled());
  EXPECT_TRUE(Control<wxTextCtrl>(*dialog, IDC_PROGRESS_INFO)
                  ->GetValue()
                  .StartsWith("switch baudrate 460800"));
  EXPECT_EQ(sim.Baud(), 460800);
  EXPECT_TRUE(script.Boxes().empty());

  // Closing asks to restore the first rate; Yes resets the receiver before the program ends.
  script.AnswerNextBox(platform::IDYES);
  dialog->Close();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text,
            "Baudrate has been changed from start. Answer (YES) to restore it.");
  EXPECT_EQ(script.Boxes()[0].caption, "Warning");
  EXPECT_TRUE(sim.WaitForCommand("reset", 2s));
  EXPECT_EQ(sim.Baud(), 115200);
}

TEST_F(DialogTest, UsbReceiverSelectsTheCurrentSpeed) {
  StartReceiver(115200, "USB1");
  Control<wxChoice>(*dialog, IDC_DOWNLOAD_SPEED)->SetSelection(0);  // 921600
  Click(*dialog, IDC_DOWNLOAD_START);
  ASSERT_TRUE(Pump([&] { return DownloadShown(); }, 20s));
  EXPECT_EQ(Control<wxChoice>(*dialog, IDC_DOWNLOAD_SPEED)->GetSelection(), kCurrentSpeedSelection);
  EXPECT_EQ(receiver->SpeedCommands(), 0);

  // Closing without a rate change asks nothing.
  dialog->Close();
  EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(DialogTest, StartWithoutAPortAsksForOne) {
  StartReceiver(115200);
  Control<wxComboBox>(*dialog, IDC_DOWNLOAD_PORT)->SetValue("");
  Click(*dialog, IDC_DOWNLOAD_START);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Please select the port.");
  EXPECT_TRUE(Control<wxButton>(*dialog, IDC_DOWNLOAD_START)->IsEnabled());
}

TEST_F(DialogTest, AboutShowsTheProgramAndItsVersion) {
  StartReceiver(115200);
  wxCommandEvent about(wxEVT_MENU, IDM_ABOUTBOX);
  dialog->ProcessWindowEvent(about);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Logfetcher, Version 1.0");
  EXPECT_EQ(script.Boxes()[0].caption, "About Logfetcher");
}

// A box that the link thread asks for is shown by the dialog, once while it is open.
TEST_F(DialogTest, ConnectFailureIsShownByTheDialog) {
  StartReceiver(115200);
  dialog->Links().SetPortName("/dev/no-such-receiver");
  dialog->Links().RequestConnect();
  ASSERT_TRUE(Pump([&] { return !script.Boxes().empty(); }, 10s));
  EXPECT_EQ(script.Boxes()[0].text,
            "Connect failed, please confirm your setting!\n\nNo such file or directory");
}

namespace {

// The receiver serves a real recording as its logged file.
class DownloadPageTest : public DialogTest {
 protected:
  void StartDownloadReceiver(simulator::DownloadProtocolHandler::Options options = {}) {
    fs::create_directories(ReceiverFolder());
    fs::copy_file(kRecording, ReceiverFolder() + "/" + kReceiverName);
    files = std::make_shared<simulator::DownloadProtocolHandler>(ReceiverFolder(), options);
    sim.AddHandler(files);
    StartReceiver(115200);
    // At the line rate, as a receiver sends: a begin line is handled before its blocks pile up.
    sim.SetPacing(true);
  }

  std::string ReceiverFolder() const { return folder.File("receiver"); }
  std::string Local() const { return DownloadFolder() + "/" + kReceiverName; }

  DownloadController& Controller() { return dialog->DownloadWindow()->Controller(); }

  const DownloadRow* Row() {
    for (const DownloadRow& row : Controller().Rows())
      if (row.fileName == kReceiverName) return &row;
    return nullptr;
  }

  // Start, the bring-up, the list of the receiver's files, the file ticked.
  // The receiver sends at its line rate, so the test switches it to the fastest one.
  void BringUpAndList() {
    Control<wxChoice>(*dialog, IDC_DOWNLOAD_SPEED)->SetSelection(0);  // 921600
    Click(*dialog, IDC_DOWNLOAD_START);
    ASSERT_TRUE(Pump([&] { return DownloadShown() && Row(); }, 20s));
    for (DownloadRow& row : Controller().MutableRows()) row.checked = row.fileName == kReceiverName;
  }

  bool StatusIs(const std::string& status, std::chrono::milliseconds limit) {
    return Pump([&] { return Row() && Row()->status == status; }, limit);
  }

  std::shared_ptr<simulator::DownloadProtocolHandler> files;
};

}  // namespace

// The whole road: list, download byte for byte, then the real obsmill converts the file.
TEST_F(DownloadPageTest, DownloadsTheTickedFileAndConvertsIt) {
  StartDownloadReceiver();
  BringUpAndList();
  Click(*dialog->DownloadWindow(), kDownloadButton);
  ASSERT_TRUE(Pump([&] { return fs::exists(DownloadFolder() + "/RINEX"); }, 60s));
  ASSERT_TRUE(Pump([&] { return Row()->status != "Converting"; }, 60s)) << Row()->status;
  EXPECT_EQ(Row()->status, "OK");
  EXPECT_EQ(ReadFile(Local()), ReadFile(kRecording));
  bool observations = false;
  for (const auto& entry : fs::directory_iterator(DownloadFolder() + "/RINEX/0115rcv1")) {
    std::string name = entry.path().filename().string();
    observations |= !name.empty() && name.back() == 'o' && entry.file_size() > 0;
  }
  EXPECT_TRUE(observations);
  EXPECT_TRUE(script.Boxes().empty()) << script.Boxes().front().text;
}

// The last queued file that ends short is kept as a partial file and not resumed.
TEST_F(DownloadPageTest, LastFileEndingShortIsNotResumed) {
  simulator::DownloadProtocolHandler::Options options;
  options.announcedSizeDelta = 100;
  StartDownloadReceiver(options);
  BringUpAndList();
  Click(*dialog->DownloadWindow(), kDownloadButton);
  ASSERT_TRUE(StatusIs("FAILED", 30s)) << (Row() ? Row()->status : "no row");
  // Once the run is over nothing can resume the file; a marker sent behind it reaches the
  // receiver after any request the run made.
  ASSERT_TRUE(Pump([&] { return !Controller().RunActive(); }));
  ASSERT_TRUE(dialog->Links().Send("log marker\r\n"));
  ASSERT_TRUE(sim.WaitForCommand("log marker", 5s));
  EXPECT_EQ(files->DownloadCommands().size(), 1u);
  EXPECT_TRUE(fs::exists(Local() + "." + std::to_string(fs::file_size(kRecording))));
  EXPECT_FALSE(fs::exists(Local()));
}

// A cable pulled in the middle ends the link and leaves a partial file; on a new link the
// partial file is continued from its byte count and the result equals the original.
TEST_F(DownloadPageTest, CutLinkLeavesAPartialFileThatIsResumed) {
  simulator::DownloadProtocolHandler::Options options;
  options.stallAt = 300000;
  StartDownloadReceiver(options);
  BringUpAndList();
  Click(*dialog->DownloadWindow(), kDownloadButton);
  ASSERT_TRUE(files->WaitForSentUpTo(300000, 20s));
  // Some of it stored before the cut, so that there is a partial file to continue.
  ASSERT_TRUE(Pump([&] { return BytesHeldFor(Local()) > 0; }));
  sim.CutLink();
  // The writer kept what it held when the link ended, and the row says the file failed.
  ASSERT_TRUE(Pump([&] { return !dialog->Links().LinkUp() && Row()->status == "FAILED"; }, 10s))
      << Row()->status;
  ASSERT_EQ(PartialFilesOf(Local()).size(), 1u);
  std::string partial = fs::path(PartialFilesOf(Local())[0]).filename().string();
  EXPECT_FALSE(fs::exists(Local()));
  uint64_t held = std::stoull(partial.substr(std::string(kReceiverName).size() + 1));
  EXPECT_EQ(held, fs::file_size(DownloadFolder() + "/" + partial));
  EXPECT_GT(held, 0u);

  // The receiver on a new port; Start brings the link up again.
  Controller().StopDownload(true);
  simulator::ReceiverSimulator second;
  std::string error;
  ASSERT_TRUE(second.Start(&error)) << error;
  auto secondFiles = std::make_shared<simulator::DownloadProtocolHandler>(
      ReceiverFolder(), simulator::DownloadProtocolHandler::Options{});
  second.AddHandler(std::make_shared<simulator::BaudSwitchHandler>(115200));
  second.AddHandler(secondFiles);
  dialog->DownloadWindow()->Hide();
  Control<wxComboBox>(*dialog, IDC_DOWNLOAD_PORT)->SetValue(second.SlavePath());
  Control<wxChoice>(*dialog, IDC_DOWNLOAD_SPEED)->SetSelection(0);
  Click(*dialog, IDC_DOWNLOAD_START);
  ASSERT_TRUE(Pump([&] { return DownloadShown() && Row(); }, 20s));
  ASSERT_TRUE(Controller().ContinueDownload({partial}, false));
  ASSERT_TRUE(StatusIs("OK", 60s)) << Row()->status;
  EXPECT_EQ(ReadFile(Local()), ReadFile(kRecording));
  ASSERT_FALSE(secondFiles->DownloadCommands().empty());
  EXPECT_EQ(secondFiles->DownloadCommands()[0],
            std::string("downloadfile ") + kReceiverName + " " + std::to_string(held));
  dialog.reset();
}
