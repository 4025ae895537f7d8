// The main dialog under a virtual display, on its real 1 s timer, against the receiver simulator.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>
#include <memory>

#include "logfetcher/CLogfetcherDlg.h"
#include "platform/Profile.h"
#include "stationdesk/core/CDownloadFile.h"
#include "tests/platform/TempFolder.h"
#include "platform/DialogScript.h"
#include "tools/simulator/BaudSwitchHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    loop.DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
  }
  return done();
}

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
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    sim.SetPacing(false);
    sim.SetRequireMatchingBaud(true);
    sim.SetBaud(baud);
    receiver = std::make_shared<simulator::BaudSwitchHandler>(baud, port);
    sim.AddHandler(receiver);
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
  EXPECT_TRUE(Control<wxTextCtrl>(*dialog, IDC_PROGRESS_INFO)->GetValue().StartsWith(
      "switch baudrate 460800"));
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

// A box that the link thread asks for is shown by the dialog, once while it is open.
TEST_F(DialogTest, ConnectFailureIsShownByTheDialog) {
  StartReceiver(115200);
  dialog->Links().SetPortName("/dev/no-such-receiver");
  dialog->Links().RequestConnect();
  ASSERT_TRUE(Pump([&] { return !script.Boxes().empty(); }, 10s));
  EXPECT_EQ(script.Boxes()[0].text, "Connect failed, please confirm your setting!");
}
