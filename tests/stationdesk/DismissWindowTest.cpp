// Cancel, Escape and the close box in Stationdesk's windows, through real clicks and keys: a
// window left so gives back what it showed at opening, and the receiver (the simulator records
// every byte) gets nothing of a choice the user withdrew.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "stationdesk/config/CBaseMode.h"
#include "stationdesk/config/CBaseNetwork.h"
#include "stationdesk/config/CCmdWizard.h"
#include "stationdesk/config/CMarkSetting.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/config/CRoverDlg.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CDataRecording.h"
#include "stationdesk/core/app/CDataSetting.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/ConnectionChoice.h"
#include "stationdesk/core/app/LinkControl.h"
#include "stationdesk/views/CPagePosition.h"
#include "stationdesk/views/CTrajectoryView.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/WindowControls.h"
#include "tests/stationdesk/ConfigWindowFixture.h"
#include "tools/simulator/ConfigCommandHandler.h"

namespace {

// Inside the first tab's label on the tab strip.
const wxPoint kFirstTab(30, 10);

class DismissWindowTest : public ConfigWindowFixture {
 protected:
  CQZV_configDlg& Config() { return frame->ConfigDialog(); }
  CPageConnect& Page() { return Config().PageConnect(); }

  // A menu command, as the menu sends it.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    frame->GetEventHandler()->ProcessEvent(event);
  }

  // Play, as the menu runs it, to the simulator's port typed into the port box.
  void Play() {
    Control<wxComboBox>(Page(), IDC_PORT)->ChangeValue(wxString::FromUTF8(sim.SlavePath()));
    Command(ID_PLAY);
  }

  // The program started on the simulator's port and Play pressed, as a person connects.
  void PlayToTheReceiver() {
    ASSERT_NO_FATAL_FAILURE(StartReceiver(receiver));
    OpenFrame();
    session->StartDataThread();
    Play();
    ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen(); }));
  }

  // Whether the receiver got the command after its first `from` commands.
  bool Sent(const std::string& command, size_t from) const {
    std::vector<std::string> received = sim.ReceivedCommands();
    return std::find(received.begin() + static_cast<long>(std::min(from, received.size())),
                     received.end(), command) != received.end();
  }

  std::shared_ptr<simulator::ConfigCommandHandler> receiver =
      std::make_shared<simulator::ConfigCommandHandler>();
  RealInput input;
};

// A base connected in "Base Station Config Mode"; the Config dialog opened, "Rovel Station Mode"
// clicked and the dialog left with Cancel or Escape: the next opening shows the base's mode and
// the next Stop + Play runs the base's read-back, never the rover's "fix none"; the recording
// switch turned off meanwhile is on again.
TEST_F(DismissWindowTest, ConfigLeftWithCancelOrEscapeKeepsTheWorkingMode) {
  ASSERT_NO_FATAL_FAILURE(StartReceiver(receiver));
  OpenFrame();
  session->StartDataThread();
  auto* base = Control<wxRadioButton>(Page(), IDC_MODE_BASE);
  auto* rover = Control<wxRadioButton>(Page(), IDC_MODE_ROVER);
  base->SetValue(true);
  Play();
  CBaseMode& baseDialog = *Page().BaseMode();
  // The base dialog shows itself after each read-back: it is kept apart from the Config
  // dialog, so that it never takes a click meant for the other.
  Config().Move(0, 0);
  const wxSize corner = wxGetDisplaySize() - baseDialog.GetSize();
  baseDialog.Move(corner.x, corner.y);
  ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen() && baseDialog.IsShown(); }));

  const std::vector<std::function<void()>> leaves = {
      [&] { ASSERT_TRUE(input.Click(Page().FindWindow(IDC_CANCEL))); },
      [&] { ASSERT_TRUE(input.Key(WXK_ESCAPE)); },
  };
  for (size_t leave = 0; leave < leaves.size(); ++leave) {
    SCOPED_TRACE(leave == 0 ? "Cancel" : "Escape");
    Command(ID_CONFIG);
    ASSERT_TRUE(RealInput::Focused(Config()));
    ASSERT_TRUE(input.Click(rover));
    ASSERT_TRUE(Pump([&] { return rover->GetValue(); }));
    ASSERT_TRUE(input.Click(Page().FindWindow(IDC_RECORD_OFF)));
    ASSERT_TRUE(Pump([&] { return !session->links.recording.enabled; }));
    leaves[leave]();
    ASSERT_TRUE(Pump([&] { return !Config().IsShown(); }));
    EXPECT_TRUE(base->GetValue());
    EXPECT_FALSE(rover->GetValue());
    EXPECT_TRUE(Control<wxRadioButton>(Page(), IDC_RECORD_ON)->GetValue());
    EXPECT_TRUE(session->links.recording.enabled);

    const size_t before = sim.ReceivedCommands().size();
    Command(ID_STOP);
    ASSERT_TRUE(Pump([&] { return !session->links.SerialLinkOpen(); }));
    baseDialog.Hide();
    Play();
    ASSERT_TRUE(Pump([&] { return baseDialog.IsShown() || Sent("fix none", before); }));
    EXPECT_FALSE(Sent("fix none", before));
    EXPECT_TRUE(baseDialog.IsShown());
    // Given the keyboard once it is on the screen, as a person looks at it before going back to
    // Config: its showing takes nothing from the next opening.
    ASSERT_TRUE(RealInput::Focused(baseDialog));
  }
}

// Escape closes the Config dialog wherever its focus is: where it starts, on the tab strip, in
// each page.
TEST_F(DismissWindowTest, EscapeClosesConfigWhereverItsFocusIs) {
  OpenFrame();
  const std::vector<std::function<void()>> focusings = {
      [] {},
      [&] {
        ASSERT_TRUE(input.ClickAt(Config().Tabs(), kFirstTab));
        ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == &Config().Tabs(); }));
      },
      [&] { ASSERT_TRUE(input.ClickIntoField(Page().FindWindow(IDC_PORT))); },
      [&] {
        Config().Tabs().SetSelection(1);
        ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(&Config().PageSaveOption()); }));
      },
  };
  for (size_t focusing = 0; focusing < focusings.size(); ++focusing) {
    SCOPED_TRACE(focusing);
    Command(ID_CONFIG);
    ASSERT_TRUE(RealInput::Focused(Config()));
    focusings[focusing]();
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    EXPECT_TRUE(Pump([&] { return !Config().IsShown(); }));
    Config().Hide();
    Config().Tabs().SetSelection(0);
  }
}

// The modeless windows of the Tools menu: Escape, with the focus where it starts, and the close
// box close each, and each menu tick follows whether its window is shown.
TEST_F(DismissWindowTest, EscapeAndTheCloseBoxCloseTheModelessWindowsAndTheirTicksFollow) {
  OpenFrame();
  wxMenu& tools = *frame->GetMenuBar()->GetMenu(0);
  auto ticked = [&](int id) {
    tools.UpdateUI();  // as the menu does when it opens
    return tools.FindItem(WxId(id))->IsChecked();
  };
  const std::pair<int, wxTopLevelWindow*> windows[] = {
      {ID_POSITION_SUMMARY, &frame->PositionSummary()},
      {ID_BASE_STATION_LIST, &frame->BaseNetwork()},
      {ID_DATA_RECORDING, &frame->DataRecording()},
  };
  for (const auto& [id, window] : windows) {
    SCOPED_TRACE(window->GetTitle().utf8_string());
    Command(id);
    ASSERT_TRUE(RealInput::Focused(*window));
    EXPECT_TRUE(ticked(id));
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    EXPECT_TRUE(Pump([&] { return !window->IsShown(); }));
    EXPECT_FALSE(ticked(id));

    Command(id);
    ASSERT_TRUE(RealInput::Shown(*window));
    EXPECT_TRUE(ticked(id));
    window->Close();  // what the close box sends
    EXPECT_TRUE(Pump([&] { return !window->IsShown(); }));
    EXPECT_FALSE(ticked(id));
    // The menu shows it again after either.
    Command(id);
    EXPECT_TRUE(Pump([&] { return window->IsShown(); }));
    Command(id);
    EXPECT_FALSE(window->IsShown());
  }
  // "Close Window" of the recording window, clicked.
  Command(ID_DATA_RECORDING);
  ASSERT_TRUE(input.Click(frame->DataRecording().FindWindow(wxID_CANCEL)));
  EXPECT_TRUE(Pump([&] { return !frame->DataRecording().IsShown(); }));
  EXPECT_FALSE(ticked(ID_DATA_RECORDING));
}

// The other windows the user opens beside the main frame: Escape with the focus where it starts
// closes each.
TEST_F(DismissWindowTest, EscapeClosesEveryModelessConfigurationWindow) {
  OpenFrame();
  const std::pair<const char*, wxTopLevelWindow*> windows[] = {
      {"base mode", Page().BaseMode()},
      {"rover mode", Page().RoverDlg()},
      {"position averaging", &frame->PosAve()},
      {"command wizard", &frame->CommandWizard()},
      {"known marks", &frame->Trajectory().MarkSetting()},
  };
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    window->Show();
    ASSERT_TRUE(RealInput::Focused(*window));
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    EXPECT_TRUE(Pump([&] { return !window->IsShown(); }));
    window->Hide();
  }
}

// A mark typed and left with CANCEL, Escape or the close box is not kept: the next opening shows
// the stored mark, and OK then stores that.
TEST_F(DismissWindowTest, AKnownMarkLeftWithoutOkIsNotKept) {
  OpenFrame();
  CMarkSetting& marks = frame->Trajectory().MarkSetting();
  const std::vector<std::function<void()>> leaves = {
      [&] { ASSERT_TRUE(input.Click(marks.FindWindow(wxID_CANCEL))); },
      [&] { ASSERT_TRUE(input.Key(WXK_ESCAPE)); },
      [&] { marks.Close(); },  // what the close box sends
  };
  for (size_t leave = 0; leave < leaves.size(); ++leave) {
    SCOPED_TRACE(leave);
    marks.Show();
    ASSERT_TRUE(RealInput::Focused(marks));
    ASSERT_TRUE(input.ClickIntoField(&marks.Latitude(2)));
    ASSERT_TRUE(input.Type("22.5"));
    ASSERT_TRUE(Pump([&] { return marks.Latitude(2).GetValue() == "22.5"; }));
    ASSERT_TRUE(input.Click(&marks.MarkBox(2)));
    ASSERT_TRUE(Pump([&] { return marks.MarkBox(2).GetValue(); }));
    leaves[leave]();
    ASSERT_TRUE(Pump([&] { return !marks.IsShown(); }));
    EXPECT_EQ(marks.Latitude(2).GetValue(), "");
    EXPECT_FALSE(marks.MarkBox(2).GetValue());
  }
  marks.Show();
  marks.OnSaveMarks();
  MarkForm stored = MarkSettingsFile(session->settingsFilePath).Load();
  EXPECT_EQ(stored.rows[1].latitude, "");
  EXPECT_FALSE(stored.rows[1].enabled);
}

// The modal windows of the Tools menu that write the settings file: a limit typed into
// Preferences and left with Cancel or Escape is not written; the Save Option window closes on
// Escape wherever its focus is (its boxes are written as they are ticked).
TEST_F(DismissWindowTest, ModalSettingsWindowsLeftWithCancelOrEscapeWriteNothing) {
  OpenFrame();
  const std::string limitBefore = platform::GetPrivateProfileString("OPTIONS", "TRACLIMIT", "none",
                                                                    260, session->settingsFilePath);
  const std::vector<std::function<void(wxDialog&)>> leaves = {
      [&](wxDialog& dialog) { ASSERT_TRUE(input.Click(dialog.FindWindow(wxID_CANCEL))); },
      [&](wxDialog&) { ASSERT_TRUE(input.Key(WXK_ESCAPE)); },
  };
  for (size_t leave = 0; leave < leaves.size(); ++leave) {
    SCOPED_TRACE(leave == 0 ? "Cancel" : "Escape");
    dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& dialog) {
      dialog.Show();
      ASSERT_TRUE(RealInput::Focused(dialog));
      auto* limit = static_cast<wxTextCtrl*>(dialog.FindWindow(1098));
      ASSERT_TRUE(input.ClickIntoField(limit));
      ASSERT_TRUE(input.Type("4"));
      ASSERT_TRUE(Pump([&] { return limit->GetValue().EndsWith("4"); }));
      leaves[leave](dialog);
      ASSERT_TRUE(Pump([&] { return !dialog.IsShown(); }));
    });
    Command(ID_PREFERENCES);
    EXPECT_EQ(dialogs.DialogsRun(), static_cast<int>(leave + 1));
    EXPECT_EQ(platform::GetPrivateProfileString("OPTIONS", "TRACLIMIT", "none", 260,
                                                session->settingsFilePath),
              limitBefore);
  }

  int returnCode = 0;
  dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& dialog) {
    dialog.Show();
    ASSERT_TRUE(RealInput::Focused(dialog));
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    ASSERT_TRUE(Pump([&] { return !dialog.IsShown(); }));
    returnCode = dialog.GetReturnCode();
  });
  Command(ID_SAVE_OPTION);
  EXPECT_EQ(returnCode, wxID_CANCEL);
}

// Through clicks and keys: "Demo File" chosen with no file while the receiver is connected,
// Apply refuses before its restart question, and the running link is left as it was.
TEST_F(DismissWindowTest, ApplyRefusesAReplayWithoutAFileBeforeStoppingTheLink) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheReceiver());
  Command(ID_CONFIG);
  ASSERT_TRUE(RealInput::Focused(Config()));
  auto* type = Control<wxComboBox>(Page(), IDC_CONNECTION_TYPE);
  ASSERT_TRUE(input.Click(type));
  ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(type); }));
  ASSERT_TRUE(input.Choose("Demo File"));  // its file dialog is left without a file
  ASSERT_TRUE(Pump([&] { return Page().Mode() == SourceMode::ReplayFile; }));
  ASSERT_TRUE(RealInput::Focused(Config()));
  auto* path = Page().FindWindow(IDC_REPLAY_PATH);
  ASSERT_TRUE(input.ClickIntoField(path));
  ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
  ASSERT_TRUE(input.Key(WXK_BACK));
  ASSERT_TRUE(Pump([&] { return static_cast<wxTextCtrl*>(path)->IsEmpty(); }));
  ASSERT_TRUE(input.Click(Page().FindWindow(IDC_APPLY)));
  ASSERT_TRUE(Pump([&] { return !dialogs.Boxes().empty(); }));
  EXPECT_EQ(dialogs.Boxes().back().text, std::string(kSelectDemoFileText));
  for (const auto& box : dialogs.Boxes()) EXPECT_NE(box.text, std::string(kRestartQuestion));
  EXPECT_TRUE(session->links.SerialLinkOpen());
  EXPECT_TRUE(session->links.SerialRequested());
}

// Through clicks and keys: a serial port path typed wrong while the receiver is connected is
// refused before the restart question, and the working link stays.
TEST_F(DismissWindowTest, ApplyRefusesAPortThatDoesNotExistBeforeStoppingTheLink) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheReceiver());
  Command(ID_CONFIG);
  ASSERT_TRUE(RealInput::Focused(Config()));
  auto* port = Control<wxComboBox>(Page(), IDC_PORT);
  ASSERT_TRUE(input.ClickIntoField(port));
  ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
  ASSERT_TRUE(input.Type("/dev/ttyUSB9x"));
  ASSERT_TRUE(Pump([&] { return port->GetValue() == "/dev/ttyUSB9x"; })) << port->GetValue();
  dialogs.AnswerNextBox(platform::IDYES);
  ASSERT_TRUE(input.Click(Page().FindWindow(IDC_APPLY)));
  ASSERT_TRUE(Pump([&] { return !dialogs.Boxes().empty(); }));
  EXPECT_EQ(dialogs.Boxes().back().text, "Port:/dev/ttyUSB9x does not exist.");
  for (const auto& box : dialogs.Boxes()) EXPECT_NE(box.text, std::string(kRestartQuestion));
  EXPECT_TRUE(session->links.SerialLinkOpen());
  EXPECT_TRUE(session->links.SerialRequested());
  EXPECT_EQ(session->links.serial->PortName(), sim.SlavePath());
}

// Through clicks and keys on the Auto Base Station List: a check that refuses comes before the
// question whose Yes would act. Delete with no point ticked asks nothing; Modify with averaging
// on and no time-out says so instead of asking about the range.
TEST_F(DismissWindowTest, TheBaseStationListAsksOnlyWhenAYesCanAct) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheReceiver());
  CBaseNetwork& list = frame->BaseNetwork();
  Command(ID_BASE_STATION_LIST);
  ASSERT_TRUE(RealInput::Focused(list));
  auto* range = Control<wxTextCtrl>(list, 1133);
  auto* timeout = Control<wxTextCtrl>(list, 1135);
  // The opening's refresh is answered first (averaging, then the points with the receiver's
  // 30 m range): a late answer would set the switch and the range back under the typing.
  ASSERT_TRUE(Pump([&] { return range->GetValue() == "30"; }));
  ASSERT_TRUE(input.Click(list.FindWindow(1130)));  // Delete
  ASSERT_TRUE(input.Click(list.FindWindow(1136)));  // PosAve On
  ASSERT_TRUE(Pump([&] { return timeout->IsShown(); }));
  for (wxTextCtrl* field : {range, timeout}) {
    ASSERT_TRUE(input.ClickIntoField(field));
    ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
    ASSERT_TRUE(input.Key(WXK_BACK));
    ASSERT_TRUE(Pump([&] { return field->IsEmpty(); }));
  }
  ASSERT_TRUE(input.ClickIntoField(range));
  ASSERT_TRUE(input.Type("0"));
  ASSERT_TRUE(Pump([&] { return range->GetValue() == "0"; }));
  const size_t sent = sim.ReceivedCommands().size();
  ASSERT_TRUE(input.Click(list.FindWindow(1132)));  // Modify
  ASSERT_TRUE(Pump([&] { return !dialogs.Boxes().empty(); }));
  std::vector<std::string> texts;
  for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, std::vector<std::string>{"MaxTimeOut by hour must be inputed. Try input 0.01"});
  const std::vector<std::string> received = sim.ReceivedCommands();
  for (size_t k = sent; k < received.size(); ++k)
    EXPECT_FALSE(received[k].starts_with("fixposrange") || received[k].starts_with("delfixpos"))
        << received[k];
}

// Through clicks and keys: a base's message page opened from its kind radio and left with
// Escape takes the radio back, so a save then changes none of the base's logs.
TEST_F(DismissWindowTest, AMessagePageLeftWithEscapeTakesItsRadioBack) {
  for (const char* name : {"RTCM1005", "RTCM1074"}) receiver->SetLog("COM1", name, "ONTIME", 1);
  ASSERT_NO_FATAL_FAILURE(StartReceiver(receiver));
  OpenFrame();
  session->StartDataThread();
  Control<wxRadioButton>(Page(), IDC_MODE_BASE)->SetValue(true);
  Play();
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  ASSERT_TRUE(RealInput::Focused(base));
  auto* rtcm3 = Control<wxRadioButton>(base, 1142);
  ASSERT_TRUE(rtcm3->GetValue());
  dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& page) {
    page.Show();
    ASSERT_TRUE(RealInput::Focused(page));
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    ASSERT_TRUE(Pump([&] { return !page.IsShown(); }));
    EXPECT_EQ(page.GetReturnCode(), wxID_CANCEL);
  });
  ASSERT_TRUE(input.Click(base.FindWindow(1143)));  // CMR of COM1
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 1 && rtcm3->GetValue(); }));
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));  // Config&Save
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  for (const std::string& command : sim.ReceivedCommands())
    EXPECT_FALSE(command.starts_with("unlog") || command.starts_with("log com1")) << command;
}

}  // namespace
