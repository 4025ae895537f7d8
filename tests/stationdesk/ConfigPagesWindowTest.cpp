// The Config dialog's RTK and NETWORK tabs in a build for the model that has them, against the
// simulated receiver's binary configuration and Wi-Fi frames on a pseudo-terminal.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "stationdesk/config/CPageNetwork.h"
#include "stationdesk/config/CSettingDialog.h"
#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/WindowControls.h"
#include "tests/stationdesk/ConfigWindowFixture.h"
#include "tools/simulator/ConfigFrameHandler.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Label(wxWindow& window, int id) {
  return Control<wxStaticText>(window, id)->GetLabel().utf8_string();
}
bool Enabled(wxWindow& window, int id) {
  return window.FindWindow(id)->IsEnabled();
}

class ConfigPagesWindowTest : public ConfigWindowFixture {
 protected:
  ConfigPagesWindowTest() {
    StartReceiver(receiver);
    OpenFrame(std::string(kConfigTabsModel));
    Control<wxRadioButton>(Dialog().PageConnect(), IDC_MODE_CONSOLE)->SetValue(true);
    session->StartDataThread();
  }

  // Connects and waits for the receiver's identity.
  void Connect() {
    ConnectSerial([&] { return session->links.state.Identity()[0] == "KR210"; });
  }

  void SelectTab(int tab) {
    Dialog().Tabs().SetSelection(static_cast<size_t>(tab));
    Pump([&] { return Dialog().CurrentTab() == tab || Dialog().Tabs().GetSelection() == 0; },
         std::chrono::seconds(2));
  }

  bool BoxShown(const std::string& text) const {
    auto boxes = dialogs.Boxes();
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const platform::MessageBoxCall& box) { return box.text == text; });
  }

  size_t Sent(uint16_t id) const {
    auto ids = receiver->ReceivedIds();
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
  }

  // The simulator's factory configuration as the page reads it.
  static RtkConfig FactoryConfig() {
    RtkConfig config;
    config.constellationMask = 0x29;
    config.elevationMask = 10;
    config.position = {-2418145.1234, 5385997.5, 2405374.25};
    config.nmeaPeriods = {1000, 0, 0, 0, 0, 0, 0};
    return config;
  }
  // Another program configures the receiver, over the same link; its result reply is a box.
  void Hold(const RtkConfig& config) {
    const size_t saves = Sent(SetConfig), boxes = dialogs.Boxes().size();
    ASSERT_TRUE(session->links.serial->SendBytes(
        BuildCommandFrame(SetConfig, PackSetConfigPayload(config))));
    ASSERT_TRUE(
        Pump([&] { return Sent(SetConfig) == saves + 1 && dialogs.Boxes().size() > boxes; }));
  }

  CQZV_configDlg& Dialog() { return frame->ConfigDialog(); }
  CSettingDialog& Rtk() { return *Dialog().PageRtk(); }
  CPageNetwork& Network() { return *Dialog().PageNetwork(); }

  std::shared_ptr<simulator::ConfigFrameHandler> receiver =
      std::make_shared<simulator::ConfigFrameHandler>();
};

TEST_F(ConfigPagesWindowTest, ModelTabsNeedAConnectedKr210) {
  ASSERT_EQ(Dialog().Tabs().GetPageCount(), 4u);
  EXPECT_EQ(Dialog().Tabs().GetPageText(2), "RTK");
  EXPECT_EQ(Dialog().Tabs().GetPageText(3), "NETWORK");
  SelectTab(3);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "This Feature is reserved for Zelmor KR210!");
  EXPECT_EQ(dialogs.Boxes()[0].caption, "Stationdesk");
  EXPECT_EQ(Dialog().Tabs().GetSelection(), 0);
  EXPECT_EQ(Dialog().CurrentTab(), 0);
  EXPECT_FALSE(Dialog().WifiStatusTimerRunning());

  receiver->SetModel("kr230");
  ASSERT_NO_FATAL_FAILURE(
      ConnectSerial([&] { return session->links.state.Identity()[0] == "kr230"; }));
  SelectTab(2);
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(Dialog().Tabs().GetSelection(), 0);
  EXPECT_EQ(session->links.state.Identity()[0], "KR230");  // upper-cased by the selection
  EXPECT_EQ(Sent(GetConfig), 0u);
}

TEST_F(ConfigPagesWindowTest, RtkPageReadsSavesAndReadsBack) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  // The factory configuration: Rover, all three systems, 10 degrees, ECEF position, GGA at 1 Hz.
  EXPECT_EQ(Control<wxChoice>(rtk, 1005)->GetSelection(), 0);
  for (int id : {1001, 1002, 1003}) EXPECT_TRUE(Control<wxCheckBox>(rtk, id)->GetValue()) << id;
  EXPECT_EQ(Value(rtk, 1026), "10");
  EXPECT_EQ(Control<wxChoice>(rtk, 1009)->GetSelection(), 2);
  EXPECT_EQ(Value(rtk, 1006), "-2418145.1234");
  EXPECT_EQ(Control<wxComboBox>(rtk, 1027)->GetValue(), "1");
  EXPECT_EQ(Control<wxComboBox>(rtk, 1043)->GetValue(), "off");
  EXPECT_EQ(Value(rtk, 2013), "Off");
  EXPECT_TRUE(Control<wxRadioButton>(rtk, 1017)->GetValue());
  EXPECT_TRUE(Enabled(rtk, 1022));

  // Saving what was read sends the receiver its own configuration back.
  Fire(rtk, wxEVT_BUTTON, 1022);
  ASSERT_TRUE(Pump([&] { return BoxShown("Succeed to config, click restart to valid."); }));
  EXPECT_EQ(receiver->ConfigPayload(), simulator::ConfigFrameHandler::FactoryPayload());
  EXPECT_FALSE(rtk.Busy());

  // An edit, with an NTRIP input stream from the connection settings.
  rtk.SetStreamEditor([](int kind, const StreamSetting&) -> std::optional<StreamSetting> {
    EXPECT_EQ(kind, 0);
    return StreamSetting{StreamNtripClient, FormatRtcm3, "me:secret@caster.example:2101/MNT"};
  });
  Fire(rtk, wxEVT_BUTTON, 11017);
  EXPECT_EQ(Value(rtk, 2013), "me:***@caster.example:2101/MNT");
  EXPECT_EQ(Value(rtk, 2014), "RTCM3");
  Control<wxCheckBox>(rtk, 1003)->SetValue(false);
  Control<wxComboBox>(rtk, 1027)->SetValue("5");
  Control<wxTextCtrl>(rtk, 1012)->SetValue("1.25");
  Fire(rtk, wxEVT_BUTTON, 1022);
  ASSERT_TRUE(Pump([&] { return !rtk.Busy(); }));
  Bytes stored = receiver->ConfigPayload();
  ASSERT_GT(stored.size(), 60u);
  EXPECT_EQ(stored[1], 0x09);
  std::string text(stored.begin(), stored.end());
  EXPECT_NE(text.find(std::string("\x07\x01me:secret@caster.example:2101/MNT", 36) + '\0'),
            std::string::npos);

  // A detail beyond the field is refused and nothing of it is taken.
  rtk.SetStreamEditor([](int, const StreamSetting&) -> std::optional<StreamSetting> {
    return StreamSetting{StreamTcpClient, FormatRtcm3, std::string(64, 'h')};
  });
  Fire(rtk, wxEVT_BUTTON, 11017);
  EXPECT_TRUE(BoxShown("The length is over limit 63."));
  EXPECT_EQ(rtk.InputStream().type, StreamNtripClient);

  // The read-back shows the edit; the latitude form of the same position.
  Control<wxChoice>(rtk, 1009)->SetSelection(0);
  Fire(rtk, wxEVT_CHOICE, 1009);
  EXPECT_EQ(Value(rtk, 1006), "22.301717913");
  EXPECT_EQ(Value(rtk, 1007), "114.178595110");
  EXPECT_EQ(Value(rtk, 1008), "45.6142");
  Fire(rtk, wxEVT_BUTTON, 1020);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 2 && !rtk.Busy(); }));
  EXPECT_FALSE(Control<wxCheckBox>(rtk, 1003)->GetValue());
  EXPECT_EQ(Control<wxComboBox>(rtk, 1027)->GetValue(), "5");
  EXPECT_EQ(Value(rtk, 1012), "1.2500");
  EXPECT_EQ(Value(rtk, 2013), "me:***@caster.example:2101/MNT");
  EXPECT_EQ(Control<wxChoice>(rtk, 1009)->GetSelection(), 2);

  // RTCM antenna position is refused for a base, and nothing goes out.
  size_t saves = Sent(SetConfig);
  Control<wxChoice>(rtk, 1005)->SetSelection(1);
  Control<wxChoice>(rtk, 1009)->SetSelection(3);
  Fire(rtk, wxEVT_BUTTON, 1022);
  EXPECT_TRUE(BoxShown("Do not select RTCM when the position mode is base!"));
  EXPECT_EQ(Sent(SetConfig), saves);
  EXPECT_FALSE(rtk.Busy());
}

// The dialog opens large enough for the whole RTK page; through clicks and keys, a field that is
// not one number of its range is refused by name and nothing goes to the receiver.
TEST_F(ConfigPagesWindowTest, RtkPageShowsWholeAndRefusesTextsThatAreNoNumbers) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  Dialog().Show();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  ASSERT_TRUE(Pump([&] { return rtk.IsShownOnScreen(); }));
  const wxRect page(rtk.GetClientSize());
  for (wxWindow* child : rtk.GetChildren()) {
    if (!child->IsShown()) continue;
    EXPECT_TRUE(page.Contains(child->GetRect())) << child->GetId() << " " << child->GetLabel();
  }

  struct Case {
    int id;
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {1006, "1e309", "The X value must be one number from -10000000 to 10000000."},
      {1006, "95",
       "The X, Y and Z values must give a height from -1000 to 10000 m above the "
       "ellipsoid."},
      {1010, "nan", "The Delta E value must be one number from -10000 to 10000."},
      {1011, "1 2", "The Delta N value must be one number from -10000 to 10000."},
      {1026, "10abc", "The elemask must be from -90 to 90!"},
      {1027, "abc", "The GGA rate must be off or one number of hertz from 0.016 to 1000."},
  };
  RealInput input;
  for (const Case& c : cases) {
    wxWindow* field = rtk.FindWindow(c.id);
    auto text = [&] {
      auto* box = dynamic_cast<wxComboBox*>(field);
      return box ? box->GetValue() : Control<wxTextCtrl>(rtk, c.id)->GetValue();
    };
    const wxString shown = text();
    // A click does not reach the page's fields under the test display's server (no window
    // manager); the focus is given as a click gives it, the rest is typed and clicked.
    ASSERT_TRUE(RealInput::Shown(*field));
    field->SetFocus();
    ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(field); })) << c.id;
    ASSERT_TRUE(input.Key('a', wxMOD_CONTROL));
    ASSERT_TRUE(input.Type(c.text));
    ASSERT_TRUE(Pump([&] { return text() == c.text; })) << c.id;
    const size_t boxes = dialogs.Boxes().size();
    ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));
    ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == boxes + 1; })) << c.id;
    EXPECT_EQ(dialogs.Boxes().back().text, c.refusal);
    if (auto* box = dynamic_cast<wxComboBox*>(field))
      box->SetValue(shown);
    else
      Control<wxTextCtrl>(rtk, c.id)->ChangeValue(shown);
  }
  EXPECT_EQ(Sent(SetConfig), 0u);
  EXPECT_FALSE(rtk.Busy());
}

// Through clicks: what another program set and the page would not take typed (a delta of 12 km,
// an input stream in a format the list has no entry for, to a port of 0) passes Save and OK of
// the stream dialogs untouched, and goes back to the receiver as it holds it.
TEST_F(ConfigPagesWindowTest, RtkSaveKeepsWhatTheReceiverHolds) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  Dialog().Show();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  RtkConfig held = FactoryConfig();
  held.constellationMask |= 0x04;  // a system the page has no box for
  held.delta = {12000, 0, 0};
  held.input = {StreamTcpClient, FormatNmea, "caster.example:0"};
  ASSERT_NO_FATAL_FAILURE(Hold(held));
  const size_t boxes = dialogs.Boxes().size();
  RealInput input;
  ASSERT_TRUE(input.Click(rtk.FindWindow(1020)));  // Refresh
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 2 && !rtk.Busy(); }));
  EXPECT_EQ(Value(rtk, 1010), "12000.0000");
  ASSERT_EQ(Value(rtk, 2013), "caster.example:0");
  auto closeWithOk = [&](wxDialog& dialog) {
    ASSERT_TRUE(input.Click(dialog.FindWindow(wxID_OK)));
    ASSERT_TRUE(Pump([&] { return !dialog.IsShown(); }));
  };
  std::string port;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& settings) {
    settings.Show();
    ASSERT_TRUE(input.Click(settings.FindWindow(1037)));  // "..."
    ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 2; }));
    closeWithOk(settings);
  });
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& client) {
    client.Show();
    port = Value(client, 1040);
    closeWithOk(client);
  });
  ASSERT_TRUE(input.Click(rtk.FindWindow(11017)));
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 2; }));
  EXPECT_EQ(port, "0");
  EXPECT_EQ(dialogs.Boxes().size(), boxes);
  ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));  // Save
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == boxes + 1 && !rtk.Busy(); }));
  EXPECT_EQ(dialogs.Boxes().back().text, "Succeed to config, click restart to valid.");
  EXPECT_EQ(receiver->ConfigPayload(), PackSetConfigPayload(held));

  // A Save the receiver does not answer in time is confirmed by nothing, and the page says so.
  receiver->SetMode(simulator::ConfigFrameHandler::Mode::NoReply);
  ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));
  ASSERT_TRUE(Pump([&] { return BoxShown(kRtkNoAnswer) && !rtk.Busy(); }));
  EXPECT_TRUE(Enabled(rtk, 1022));
}

// Through clicks and keys: RTK edits left with Escape or the close box are gone. The reopening
// reads the receiver again; one it does not answer shows the values from before the edit. A Save
// then sends the receiver's own configuration.
TEST_F(ConfigPagesWindowTest, RtkEditsLeftWithEscapeOrTheCloseBoxAreGone) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  RealInput input;
  auto openConfig = [&] {
    wxCommandEvent command(wxEVT_MENU, WxId(ID_CONFIG));
    frame->GetEventHandler()->ProcessEvent(command);
    ASSERT_TRUE(RealInput::Focused(Dialog()));
  };
  auto typeOver = [&](int id, const std::string& text) {
    auto* edit = Control<wxTextCtrl>(rtk, id);
    ASSERT_TRUE(input.ClickIntoField(edit));
    ASSERT_TRUE(input.Key('a', wxMOD_CONTROL));
    ASSERT_TRUE(input.Type(text));
    ASSERT_TRUE(Pump([&] { return Value(rtk, id) == text; }));
  };
  ASSERT_NO_FATAL_FAILURE(openConfig());
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  ASSERT_EQ(Value(rtk, 1026), "10");
  ASSERT_EQ(Value(rtk, 1010), "0.0000");
  const std::pair<const char*, std::function<void()>> leaves[] = {
      {"Escape", [&] { ASSERT_TRUE(input.Key(WXK_ESCAPE)); }},
      {"close box", [&] { Dialog().Close(); }},  // what the close box sends
  };
  size_t reads = 1;
  for (const auto& [name, leave] : leaves) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(typeOver(1026, "20"));   // Elevation Mask
    ASSERT_NO_FATAL_FAILURE(typeOver(1010, "1.5"));  // Delta E
    leave();
    ASSERT_TRUE(Pump([&] { return !Dialog().IsShown(); }));
    ASSERT_NO_FATAL_FAILURE(openConfig());
    EXPECT_EQ(Dialog().Tabs().GetSelection(), 2);
    ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == reads + 1 && !rtk.Busy(); }));
    ++reads;
    EXPECT_EQ(Value(rtk, 1026), "10");
    EXPECT_EQ(Value(rtk, 1010), "0.0000");
    receiver->SetMode(simulator::ConfigFrameHandler::Mode::NoReply);  // for the next round
  }
  ASSERT_TRUE(Pump([&] { return BoxShown(kRtkNoAnswer); }));
  // The values from before stand for no reading of this receiver: Save waits for one.
  ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));  // Save
  ASSERT_TRUE(Pump([&] { return BoxShown(kRtkNotRead); }));
  EXPECT_EQ(Sent(SetConfig), 0u);
  receiver->SetMode(simulator::ConfigFrameHandler::Mode::Normal);
  ASSERT_TRUE(input.Click(rtk.FindWindow(1020)));  // Refresh
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == reads + 1 && !rtk.Busy(); }));
  ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));
  ASSERT_TRUE(Pump([&] { return BoxShown("Succeed to config, click restart to valid."); }));
  EXPECT_EQ(receiver->ConfigPayload(), simulator::ConfigFrameHandler::FactoryPayload());
}

// The log-file radios are one group: a click on USB leaves it the only one checked, and the
// saved configuration carries it.
// A receiver slow to answer, but within the page's wait, has its Save confirmed.
TEST_F(ConfigPagesWindowTest, RtkSaveTakesALateAnswerWithinItsWait) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  // A third of the wait: late for a receiver, and still inside the wait on a busy machine.
  receiver->SetReplyDelay(std::chrono::milliseconds(kRtkReplyTicks * 200 / 3));
  RealInput input;
  ASSERT_TRUE(input.Click(rtk.FindWindow(1022)));  // Save
  constexpr const char* kSucceeded = "Succeed to config, click restart to valid.";
  ASSERT_TRUE(Pump([&] { return BoxShown(kSucceeded) || BoxShown(kRtkNoAnswer); }));
  EXPECT_TRUE(BoxShown(kSucceeded));
  EXPECT_FALSE(BoxShown(kRtkNoAnswer));
  EXPECT_FALSE(rtk.Busy());
}

TEST_F(ConfigPagesWindowTest, RtkLogFileIsOneChoiceOfThree) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  Dialog().Show();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  auto* usb = Control<wxRadioButton>(rtk, 1019);
  ASSERT_TRUE(Pump([&] { return usb->IsShownOnScreen(); }, std::chrono::seconds(10)));
  wxUIActionSimulator mouse;
  wxRect area = usb->GetScreenRect();
  mouse.MouseMove(area.GetLeft() + std::min(8, area.GetWidth() / 2),
                  area.GetTop() + area.GetHeight() / 2);
  mouse.MouseClick();
  ASSERT_TRUE(Pump([&] { return usb->GetValue(); }, std::chrono::seconds(10)));
  EXPECT_FALSE(Control<wxRadioButton>(rtk, 1017)->GetValue());
  EXPECT_FALSE(Control<wxRadioButton>(rtk, 1018)->GetValue());
  Fire(rtk, wxEVT_BUTTON, 1022);
  ASSERT_TRUE(Pump([&] { return BoxShown("Succeed to config, click restart to valid."); }));
  Bytes stored = receiver->ConfigPayload();
  ASSERT_GT(stored.size(), 54u);
  EXPECT_EQ(stored[54], 2);  // after mode, masks, position and delta
}

// "..." runs the connection settings, whose "..." runs the option dialog of the chosen type.
TEST_F(ConfigPagesWindowTest, RtkStreamFromTheConnectionSettings) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CSettingDialog& rtk = Rtk();
  SelectTab(2);
  ASSERT_TRUE(Pump([&] { return Sent(GetConfig) == 1 && !rtk.Busy(); }));
  std::string caption;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& settings) {
    caption = settings.GetTitle().utf8_string();
    Control<wxChoice>(settings, 1028)->SetSelection(2);  // TCP Client
    Fire(settings, wxEVT_CHOICE, 1028);
    Control<wxChoice>(settings, 1029)->SetSelection(0);
    Fire(settings, wxEVT_BUTTON, 1037);
    Fire(settings, wxEVT_BUTTON, wxID_OK);
  });
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& client) {
    Control<wxComboBox>(client, 1039)->SetValue("10.0.0.2");
    Control<wxTextCtrl>(client, 1040)->SetValue("9001");
    Fire(client, wxEVT_BUTTON, wxID_OK);
  });
  Fire(rtk, wxEVT_BUTTON, 11017);
  EXPECT_EQ(caption, "Base Input Connection Settings");
  EXPECT_EQ(Value(rtk, 2013), "10.0.0.2:9001");
  EXPECT_EQ(Value(rtk, 2014), "RTCM3");
  EXPECT_EQ(rtk.InputStream().type, StreamTcpClient);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(ConfigPagesWindowTest, RtkFactoryResetWithoutDataEndsByTheTimeOut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  receiver->SetFactoryResetData(false);
  CSettingDialog& rtk = Rtk();
  rtk.OnResetFactory();
  EXPECT_TRUE(rtk.Busy());
  EXPECT_FALSE(Enabled(rtk, 1022));
  ASSERT_TRUE(Pump([&] { return BoxShown("Succeed to reset factory."); }));
  EXPECT_TRUE(rtk.Busy());
  ASSERT_TRUE(Pump([&] { return BoxShown(kRtkNoAnswer); }));
  EXPECT_FALSE(rtk.Busy());
  EXPECT_FALSE(rtk.ReplyTimerRunning());
  EXPECT_TRUE(Enabled(rtk, 1021));
  rtk.OnRefresh();
  ASSERT_TRUE(Pump([&] { return !rtk.Busy(); }));
  EXPECT_FALSE(BoxShown("Programe is busy, Please wait some times."));
  EXPECT_EQ(Value(rtk, 1026), "10");

  // Restart waits for nothing; its result enables the buttons again.
  rtk.OnRestart();
  EXPECT_TRUE(BoxShown("Please reconnect the board and refresh after some minute."));
  EXPECT_FALSE(rtk.Busy());
  ASSERT_TRUE(Pump([&] { return Sent(Restart) == 1 && Enabled(rtk, 1023); }));
}

// A replay is the user's recording: a configuration frame must not be written into it.
TEST_F(ConfigPagesWindowTest, RtkSaveDuringAReplayWritesNothing) {
  const std::string recording = temp / "recording.log";
  std::filesystem::copy_file(
      std::string(ZELMOR_FIXTURES) + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log", recording);
  const auto size = std::filesystem::file_size(recording);
  session->links.replay.loop = true;
  session->links.SetChosenReplayPath(recording);
  session->links.replayConnectRequest.Set();
  ASSERT_TRUE(Pump([&] { return session->links.replayConnection->IsOpen(); }));

  CSettingDialog& rtk = Rtk();
  Control<wxChoice>(rtk, 1005)->SetSelection(0);
  Control<wxChoice>(rtk, 1009)->SetSelection(2);
  const char* const ecef[] = {"-2418145.1234", "5385997.5000", "2405374.2500"};
  for (int k = 0; k < 3; ++k) Control<wxTextCtrl>(rtk, 1006 + k)->SetValue(ecef[k]);
  for (int id : {1010, 1011, 1012}) Control<wxTextCtrl>(rtk, id)->SetValue("1");
  Control<wxCheckBox>(rtk, 1001)->SetValue(true);
  Control<wxTextCtrl>(rtk, 1026)->SetValue("10");
  Control<wxTextCtrl>(rtk, 2013)->SetValue("Off");
  Control<wxTextCtrl>(rtk, 2015)->SetValue("Off");
  Control<wxRadioButton>(rtk, 1017)->SetValue(true);
  for (int id : {1027, 1043, 1044, 1045, 1046, 1047, 1048})
    Control<wxComboBox>(rtk, id)->SetValue("off");
  Fire(rtk, wxEVT_BUTTON, 1022);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Failed to connect!");
  EXPECT_FALSE(rtk.Busy());
  EXPECT_EQ(std::filesystem::file_size(recording), size);
}

TEST_F(ConfigPagesWindowTest, NetworkPageScansConnectsAndDisconnects) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CPageNetwork& network = Network();
  SelectTab(3);
  ASSERT_EQ(Dialog().CurrentTab(), 3);
  EXPECT_TRUE(Dialog().WifiStatusTimerRunning());
  ASSERT_TRUE(Pump([&] { return Label(network, 1055) == "NO ANY WIFI DEVIDE"; }));
  EXPECT_TRUE(Enabled(network, 11016));
  EXPECT_FALSE(Enabled(network, 1054));

  Fire(network, wxEVT_BUTTON, 11018);
  ASSERT_TRUE(Pump([&] { return network.List().GetItemCount() == 2 && Enabled(network, 11018); }));
  wxListCtrl& list = network.List();
  EXPECT_EQ(list.GetItemText(0, 0), "labwifi");
  EXPECT_EQ(list.GetItemText(0, 1), "AES");
  EXPECT_EQ(list.GetItemText(0, 2), "WPA2");
  EXPECT_EQ(list.GetItemText(0, 3), "NORMAL (-60)");
  EXPECT_EQ(list.GetItemText(1, 0), "guest");
  EXPECT_EQ(list.GetItemText(1, 1), "UNKNOWN");
  EXPECT_EQ(list.GetItemText(1, 2), "DISABLE");
  EXPECT_EQ(list.GetItemText(1, 3), "WEEK (-82)");

  Fire(network, wxEVT_BUTTON, 11016);
  EXPECT_TRUE(BoxShown("Please select item!"));
  list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  std::string askedFor;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& ask) {
    askedFor = Value(ask, 1057);
    EXPECT_TRUE(Control<wxTextCtrl>(ask, 3053)->HasFlag(wxTE_PASSWORD));
    Control<wxTextCtrl>(ask, 3053)->SetValue("password");
    Fire(ask, wxEVT_BUTTON, wxID_OK);
  });
  Fire(network, wxEVT_BUTTON, 11016);
  EXPECT_EQ(askedFor, "labwifi");
  ASSERT_TRUE(Pump([&] { return Label(network, 1058) == "192.168.4.20"; }));
  Bytes expected = {0, 0, 1, 3, 7, 8};
  for (char c : std::string("labwifipassword")) expected.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(receiver->LastConnectPayload(), expected);
  EXPECT_EQ(Label(network, 1059), "labwifi");
  EXPECT_EQ(Label(network, 1060), "labwifi");
  ASSERT_TRUE(Pump([&] { return Label(network, 1055) == "CONNECTED"; }));
  EXPECT_EQ(Label(network, 1056), "NORMAL (-45)");
  EXPECT_TRUE(Enabled(network, 1054));
  EXPECT_FALSE(Enabled(network, 11016));

  // The disconnect result comes to this page and ends its wait.
  Fire(network, wxEVT_BUTTON, 1054);
  EXPECT_TRUE(network.Busy());
  ASSERT_TRUE(
      Pump([&] { return !network.Busy() && Label(network, 1055) == "NO ANY WIFI DEVIDE"; }));
  EXPECT_EQ(Sent(WifiDisconnect), 1u);
  EXPECT_FALSE(BoxShown("No response ,check connection and try again"));

  // Through a click: the access point whose cipher the list names "UNKNOWN" is asked for with
  // the receiver's own cipher code.
  Dialog().Show();
  RealInput input;
  list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& ask) {
    Control<wxTextCtrl>(ask, 3053)->SetValue("guestpass");
    Fire(ask, wxEVT_BUTTON, wxID_OK);
  });
  ASSERT_TRUE(input.Click(network.FindWindow(11016)));  // Connect
  ASSERT_TRUE(Pump([&] { return Sent(WifiConnect) == 2 && !network.Busy(); }));
  Bytes guest = {0, 0, 7, 0, 5, 9};
  for (char c : std::string("guestguestpass")) guest.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(receiver->LastConnectPayload(), guest);
  Dialog().Hide();

  Dialog().Show();
  Dialog().Hide();
  EXPECT_TRUE(Pump([&] { return !Dialog().WifiStatusTimerRunning(); }));
  Dialog().Show();
  EXPECT_TRUE(Pump([&] { return Dialog().WifiStatusTimerRunning(); }));
  SelectTab(0);
  EXPECT_FALSE(Dialog().WifiStatusTimerRunning());
}

TEST_F(ConfigPagesWindowTest, NetworkWaitEndsOnlyByItsOwnReplyOrTheTimeOut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  receiver->SetMode(simulator::ConfigFrameHandler::Mode::NoReply);
  CPageNetwork& network = Network();  // not shown: no status timer of its own runs
  network.OnScan();
  EXPECT_TRUE(network.Busy());
  EXPECT_FALSE(Enabled(network, 11018));
  network.OnWifiData(WifiStatus, 0);
  network.OnCommandResult(WifiStatus, false);
  EXPECT_TRUE(network.Busy());
  for (int tick = 0; tick < 3; ++tick) network.OnTimer();
  EXPECT_FALSE(BoxShown("No response ,check connection and try again"));
  network.OnTimer();
  EXPECT_TRUE(BoxShown("No response ,check connection and try again"));
  EXPECT_FALSE(network.Busy());
  EXPECT_TRUE(Enabled(network, 11018));
}

TEST_F(ConfigPagesWindowTest, OversizeWifiRepliesAreCut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  receiver->SetMode(simulator::ConfigFrameHandler::Mode::Oversize);
  CPageNetwork& network = Network();
  network.OnScan();
  // The result enables "Scan"; the data reply after it ends the wait.
  ASSERT_TRUE(Pump([&] { return !network.Busy(); }));
  // 200 announced, two whose headers fit the payload; the first SSID cut to its field.
  ASSERT_EQ(network.List().GetItemCount(), 2);
  EXPECT_EQ(network.List().GetItemText(0, 0), std::string(WifiApEntry::kSsidField - 1, 'N'));
}

}  // namespace
