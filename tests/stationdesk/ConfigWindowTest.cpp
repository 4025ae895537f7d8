// The base and rover dialogs in the running program: the connection page's working mode starts
// the read-back when the link comes up, the dialog shows what the receiver reported, and a
// Config&Save changes the simulated receiver.

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/StockIdCheck.h"
#include "stationdesk/config/CBaseMessagePage.h"
#include "stationdesk/config/CBaseMode.h"
#include "stationdesk/config/CBaseNetwork.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/config/CRoverDlg.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/StoredPositionCommands.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/WindowControls.h"
#include "tests/stationdesk/ConfigWindowFixture.h"
#include "tools/simulator/ConfigCommandHandler.h"

using namespace std::chrono_literals;

namespace {

class ConfigWindowTest : public ConfigWindowFixture {
 protected:
  // Connects with the working mode's radio checked.
  void Connect(int modeRadio) {
    ASSERT_NO_FATAL_FAILURE(StartReceiver(receiver));
    OpenFrame();
    Control<wxRadioButton>(Page(), modeRadio)->SetValue(true);
    session->StartDataThread();
    ConnectSerial();
  }

  CPageConnect& Page() { return frame->ConfigDialog().PageConnect(); }

  std::shared_ptr<simulator::ConfigCommandHandler> receiver =
      std::make_shared<simulator::ConfigCommandHandler>();
};

TEST_F(ConfigWindowTest, BaseDialogShowsTheReceiverAndSavesAnEdit) {
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 10);
  receiver->SetLog("COM1", "RTCM1074", "ONTIME", 1);
  receiver->SetLog("COM2", "GPGGA", "ONTIME", 1);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  EXPECT_EQ(base.GetTitle(), "Base Mode(COM1)");
  EXPECT_TRUE(Control<wxRadioButton>(base, 1142)->GetValue());  // RTCM3 on COM1
  EXPECT_TRUE(Control<wxRadioButton>(base, 1119)->GetValue());  // None on COM2
  EXPECT_TRUE(Control<wxRadioButton>(base, 1154)->GetValue());  // Manual

  // RTCM3 of COM1: the page shows the receiver's periods; the user sets RTCM1005 to 5 s.
  std::string shown;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& page) {
    auto* box = Control<wxComboBox>(page, 1161);
    shown = box->GetValue().utf8_string();
    box->SetValue("ontime 5");
    Fire(page, wxEVT_BUTTON, 1174);
  });
  Fire(base, wxEVT_RADIOBUTTON, 1142);
  EXPECT_EQ(shown, "ontime 10");
  Control<wxTextCtrl>(base, 1088)->SetValue("22.5");
  Control<wxTextCtrl>(base, 1089)->SetValue("113.25");
  Control<wxTextCtrl>(base, 5010)->SetValue("10");
  Control<wxRadioButton>(base, 1186)->SetValue(true);
  Control<wxTextCtrl>(base, 1155)->SetValue("1.5");
  Fire(base, wxEVT_BUTTON, 1157);
  EXPECT_TRUE(base.Waiting());
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  EXPECT_DOUBLE_EQ(receiver->Logs("COM1").at("RTCM1005").period, 5);
  EXPECT_EQ(receiver->Logs("COM1").count("RTCM1074"), 1u);
  EXPECT_EQ(receiver->Logs("COM2").count("GPGGA"), 1u);
  EXPECT_EQ(receiver->FixedPosition(), "POSITION 22.5 113.25 11.5000");
  EXPECT_EQ(Value(base, 5010), "10.0000");  // the marker height, not the antenna's top
  EXPECT_EQ(Value(base, 1155), "1.5");

  // A refused position sends nothing.
  size_t commands = sim.ReceivedCommands().size();
  Control<wxChoice>(base, 1149)->SetSelection(2);
  Fire(base, wxEVT_BUTTON, 1157);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "The lat value must be XXX,XX,XX");
  EXPECT_FALSE(base.Waiting());
  EXPECT_EQ(sim.ReceivedCommands().size(), commands);
}

TEST_F(ConfigWindowTest, ASecondSaveInDdmmKeepsTheBaseWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  // No fixed position reported: the position source is left for the user to choose.
  EXPECT_FALSE(Control<wxRadioButton>(base, 1186)->GetValue());
  Control<wxChoice>(base, 1149)->SetSelection(1);  // DDmm.mm
  Control<wxTextCtrl>(base, 1088)->SetValue("2230.5");
  Control<wxTextCtrl>(base, 1089)->SetValue("11315");
  Control<wxTextCtrl>(base, 5010)->SetValue("10");
  Control<wxRadioButton>(base, 1186)->SetValue(true);
  Fire(base, wxEVT_BUTTON, 1157);
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  // The fields show the receiver's degrees, and the type says so.
  EXPECT_EQ(Control<wxChoice>(base, 1149)->GetSelection(), 0);
  EXPECT_EQ(Value(base, 1088), "22.508333333333");
  EXPECT_TRUE(Control<wxRadioButton>(base, 1186)->GetValue());
  Fire(base, wxEVT_BUTTON, 1157);
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 2 && !base.Waiting(); }));
  std::vector<std::string> fixes;
  for (const std::string& command : sim.ReceivedCommands())
    if (command.starts_with("fix position")) fixes.push_back(command);
  EXPECT_EQ(fixes,
            std::vector<std::string>(2, "fix position 22.508333333333 113.250000000000 10.0000"));
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// Through clicks: a kind radio whose page is left with Cancel goes back, and so do the kinds it
// switched off, so a save changes nothing of a base that sends RTCM 3.
TEST_F(ConfigWindowTest, APageLeftWithCancelTakesItsRadioBack) {
  for (const char* name : {"RTCM1005", "RTCM1033", "RTCM1230"})
    receiver->SetLog("COM1", name, "ONTIME", 10);
  for (const char* name : {"RTCM1074", "RTCM1084", "RTCM1124"})
    receiver->SetLog("COM1", name, "ONTIME", 1);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  auto* rtcm3 = Control<wxRadioButton>(base, 1142);
  auto* none = Control<wxRadioButton>(base, 1118);
  ASSERT_TRUE(rtcm3->GetValue());
  RealInput input;
  auto leaveWithCancel = [&](wxDialog& page) {
    page.Show();
    ASSERT_TRUE(input.Click(page.FindWindow(wxID_CANCEL)));
    ASSERT_TRUE(Pump([&] { return !page.IsShown(); }));
  };

  dialogs.FinishNextDialog(wxID_CANCEL, leaveWithCancel);
  ASSERT_TRUE(input.Click(base.FindWindow(1143)));  // CMR of COM1
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 1 && rtcm3->GetValue(); }));
  EXPECT_FALSE(Control<wxRadioButton>(base, 1143)->GetValue());
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  for (const std::string& command : sim.ReceivedCommands())
    EXPECT_FALSE(command.starts_with("unlog") || command.starts_with("log com1")) << command;
  EXPECT_EQ(receiver->Logs("COM1").size(), 6u);
  EXPECT_TRUE(rtcm3->GetValue());

  // "None", then RTCM3 left with Cancel: back at None, which is what a save would send.
  ASSERT_TRUE(input.Click(none));
  ASSERT_TRUE(Pump([&] { return none->GetValue(); }));
  dialogs.FinishNextDialog(wxID_CANCEL, leaveWithCancel);
  ASSERT_TRUE(input.Click(rtcm3));
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 2 && none->GetValue(); }));
  EXPECT_FALSE(rtcm3->GetValue());
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// After a read-back the position shows in degrees; choosing DDmm.mm writes it in DDmm.mm, so a
// save without touching the fields keeps the base where it is.
TEST_F(ConfigWindowTest, ChangingThePositionsTypeKeepsThePosition) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  Control<wxTextCtrl>(base, 1088)->SetValue("22.508333333333");
  Control<wxTextCtrl>(base, 1089)->SetValue("-113.25");
  Control<wxTextCtrl>(base, 5010)->SetValue("10");
  Control<wxRadioButton>(base, 1186)->SetValue(true);
  Fire(base, wxEVT_BUTTON, 1157);
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  ASSERT_EQ(Value(base, 1088), "22.508333333333");

  RealInput input;
  auto* type = Control<wxChoice>(base, 1149);
  ASSERT_TRUE(input.ClickIntoField(Control<wxTextCtrl>(base, 5010)));
  // Tab to "Type" (the window library does not see the focus inside it) and one item down.
  ASSERT_TRUE(input.Key(WXK_TAB));
  ASSERT_TRUE(Pump([&] { return !RealInput::HasFocus(Control<wxTextCtrl>(base, 5010)); }));
  ASSERT_TRUE(input.Key(WXK_DOWN));
  ASSERT_TRUE(Pump([&] { return type->GetSelection() == 1 && Value(base, 1088) == "2230.5"; }));
  EXPECT_EQ(Value(base, 1089), "-11315");
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 2 && !base.Waiting(); }));
  std::vector<std::string> fixes;
  for (const std::string& command : sim.ReceivedCommands())
    if (command.starts_with("fix position")) fixes.push_back(command);
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_TRUE(fixes[1].starts_with("fix position 22.508333333333 -113.250000000000 ")) << fixes[1];
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(ConfigWindowTest, RoverDialogSwitchesALogsForm) {
  receiver->SetLog("COM1", "RANGEB", "ONTIME", 1);
  receiver->SetLog("COM1", "GPGGA", "ONTIME", 1);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_ROVER));
  CRoverDlg& rover = *Page().RoverDlg();
  ASSERT_TRUE(Pump([&] { return rover.IsShown(); }));
  EXPECT_EQ(rover.GetTitle(), "Rover Mode(COM1)");
  EXPECT_EQ(rover.Tabs().GetSelection(), 0);
  CRovelTabLog& com1 = rover.Page(0);
  EXPECT_EQ(Control<wxComboBox>(com1, 5022)->GetValue(), "ontime 1");
  EXPECT_EQ(Control<wxComboBox>(com1, 5023)->GetSelection(), 2);  // BINARY
  EXPECT_EQ(Control<wxComboBox>(com1, 1200)->GetValue(), "ontime 1");

  Control<wxComboBox>(com1, 5023)->SetSelection(1);  // ASCII
  Fire(rover, wxEVT_BUTTON, 1157);
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !rover.Waiting(); }));
  auto logs = receiver->Logs("COM1");
  EXPECT_EQ(logs.count("RANGEA"), 1u);
  EXPECT_EQ(logs.count("RANGEB"), 0u);
  EXPECT_EQ(logs.count("GPGGA"), 1u);
  EXPECT_EQ(Control<wxComboBox>(com1, 5023)->GetSelection(), 1);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// Types over a field's whole text as a person does once the field has the keyboard (a click
// does not reach a combo box's entry under the test display's server, so the focus is given as
// a click gives it).
template <class Field>
bool TypeOver(RealInput& input, Field& field, const std::string& text) {
  if (!RealInput::Shown(field)) return false;
  field.SetFocus();
  return Pump([&] { return RealInput::HasFocus(&field); }) && input.Key('a', wxMOD_CONTROL) &&
         input.Type(text) && Pump([&] { return field.GetValue().utf8_string() == text; });
}

// The configuration lines the receiver got for these logs ("log com1 GPGSV ...", "unlog ...").
std::vector<std::string> CommandsNaming(const std::vector<std::string>& received,
                                        const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& command : received)
    for (const std::string& name : names)
      if ((command.starts_with("log ") || command.starts_with("unlog ")) &&
          command.find(" " + name) != std::string::npos)
        found.push_back(command);
  return found;
}

// Through clicks and keys: the receiver's own periods and triggers, which a person could not
// type, are no reason to refuse a save. An unchanged Config&Save and one after another box was
// changed both go out, and the logs left alone get nothing.
// The receiver's recording mode, as its LOGFILEA reports it, is the one the dialog shows.
TEST_F(ConfigWindowTest, RoverDialogShowsTheReceiversRecordingMode) {
  receiver->SetRecordingMode("AUTO");
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_ROVER));
  CRoverDlg& rover = *Page().RoverDlg();
  ASSERT_TRUE(Pump([&] { return rover.IsShown() && !rover.Waiting(); }));
  EXPECT_TRUE(Control<wxRadioButton>(rover, 1153)->GetValue());   // AUTO
  EXPECT_FALSE(Control<wxRadioButton>(rover, 1154)->GetValue());  // MANUAL
}

// A save whose read-back the receiver never finishes (no LOGFILEA) ends with the dialog's
// message, and Config&Save can be pressed again.
TEST_F(ConfigWindowTest, ARoverReadBackThatNeverEndsSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_ROVER));
  CRoverDlg& rover = *Page().RoverDlg();
  ASSERT_TRUE(Pump([&] { return rover.IsShown() && !rover.Waiting(); }));
  receiver->SetAnswerLogFile(false);
  RealInput input;
  ASSERT_TRUE(input.Click(rover.FindWindow(1157)));  // Config&Save
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1; }));
  EXPECT_TRUE(rover.Waiting());
  ASSERT_TRUE(Pump([&] { return !rover.Waiting(); }));
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, kNoAnswer);
  EXPECT_TRUE(rover.FindWindow(1157)->IsEnabled());
}

TEST_F(ConfigWindowTest, RoverSaveIsNotRefusedByTheReceiversOwnLogs) {
  receiver->SetLog("COM1", "GPGSV", "ONTIME", 0.5);
  receiver->SetLog("COM1", "GPRMC", "ONTIME", 0.125);
  receiver->SetLog("COM1", "GPGGA", "ONTIME", 1.5);
  receiver->SetLog("COM1", "RANGEA", "ONTIME", 0.2);
  receiver->SetLog("COM1", "BESTPOSA", "ONNEW", 0);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_ROVER));
  CRoverDlg& rover = *Page().RoverDlg();
  ASSERT_TRUE(Pump([&] { return rover.IsShown(); }));
  CRovelTabLog& com1 = rover.Page(0);
  const std::pair<int, const char*> shown[] = {{5006, "ontime 0.50"},
                                               {5014, "ontime 0.125"},
                                               {1200, "ontime 1.50"},
                                               {5022, "ontime 0.20"},
                                               {5024, "ONNEW"}};
  for (auto [box, text] : shown) EXPECT_EQ(Control<wxComboBox>(com1, box)->GetValue(), text) << box;
  const std::vector<std::string> untouched = {"GPGSV", "GPRMC", "GPGGA", "RANGE", "BESTPOS"};

  RealInput input;
  ASSERT_TRUE(input.Click(rover.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !rover.Waiting(); }));
  EXPECT_TRUE(dialogs.Boxes().empty());

  ASSERT_TRUE(TypeOver(input, *Control<wxComboBox>(com1, 5007), "ontime 1"));  // GPVTG
  ASSERT_TRUE(input.Click(rover.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 2 && !rover.Waiting(); }));
  EXPECT_TRUE(dialogs.Boxes().empty());
  const std::vector<std::string> received = sim.ReceivedCommands();
  EXPECT_EQ(CommandsNaming(received, untouched), std::vector<std::string>());
  EXPECT_EQ(CommandsNaming(received, {"GPVTG"}),
            std::vector<std::string>{"log com1 GPVTG ontime 1.00"});
  auto logs = receiver->Logs("COM1");
  EXPECT_DOUBLE_EQ(logs.at("GPRMC").period, 0.125);
  EXPECT_EQ(logs.at("BESTPOSA").trigger, "ONNEW");
  for (auto [box, text] : shown) EXPECT_EQ(Control<wxComboBox>(com1, box)->GetValue(), text) << box;
}

// Through clicks and keys: the RTCM 3 page of a base that sends RTCM1074 every half second takes
// a change of RTCM1005, and the file-logging page takes Finish over a trigger only the receiver
// writes; the save sends the change and nothing for what was left alone.
TEST_F(ConfigWindowTest, BasePagesAreNotRefusedByTheReceiversOwnLogs) {
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 10);
  receiver->SetLog("COM1", "RTCM1074", "ONTIME", 0.5);
  receiver->SetLog("FILE", "RANGEB", "ONTIME", 0.125);
  receiver->SetLog("FILE", "GPSEPHEMB", "ONNEW", 0);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  RealInput input;
  std::string rtcm1074;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& page) {
    page.Show();
    rtcm1074 = Control<wxComboBox>(page, 1167)->GetValue().utf8_string();
    ASSERT_TRUE(TypeOver(input, *Control<wxComboBox>(page, 1161), "ontime 5"));  // RTCM1005
    ASSERT_TRUE(input.Click(page.FindWindow(1174)));                             // Finish
    ASSERT_TRUE(Pump([&] { return !page.IsShown(); }));
  });
  ASSERT_TRUE(input.Click(base.FindWindow(1159)));  // Detail of COM1: its RTCM 3 page
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 1; }));
  EXPECT_EQ(rtcm1074, "ontime 0.50");
  std::string rangeb;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& page) {
    page.Show();
    rangeb = Control<wxComboBox>(page, 5023)->GetValue().utf8_string();
    ASSERT_TRUE(input.Click(page.FindWindow(1185)));  // Finish
    ASSERT_TRUE(Pump([&] { return !page.IsShown(); }));
  });
  ASSERT_TRUE(input.Click(base.FindWindow(1160)));  // Detail of the file recording
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 2; }));
  EXPECT_EQ(rangeb, "ontime 0.125");
  EXPECT_TRUE(dialogs.Boxes().empty());

  ASSERT_TRUE(input.Click(base.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  EXPECT_TRUE(dialogs.Boxes().empty());
  const std::vector<std::string> received = sim.ReceivedCommands();
  EXPECT_EQ(CommandsNaming(received, {"RTCM1074", "RANGEB", "GPSEPHEMB"}),
            std::vector<std::string>());
  EXPECT_EQ(CommandsNaming(received, {"RTCM1005"}),
            std::vector<std::string>{"log com1 RTCM1005 ontime 5.00"});
  EXPECT_DOUBLE_EQ(receiver->Logs("COM1").at("RTCM1074").period, 0.5);
  EXPECT_EQ(receiver->Logs("FILE").at("GPSEPHEMB").trigger, "ONNEW");
}

// Through clicks: a base whose antenna height is beyond what the dialog lets a person type saves
// unchanged, with its position where the receiver holds it.
TEST_F(ConfigWindowTest, BaseSaveKeepsTheReceiversOwnAntennaHeight) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown(); }));
  session->links.serial->SendText("fix position 22.5 113.25 62\r\nTHISANTENNASET height 12\r\n");
  ASSERT_TRUE(sim.WaitForCommand("THISANTENNASET height 12", 5s));
  RealInput input;
  ASSERT_TRUE(input.Click(base.FindWindow(1156)));  // Read&Refresh
  ASSERT_TRUE(Pump([&] { return Value(base, 1155) == "12" && Value(base, 5010) == "50.0000"; }));
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && !base.Waiting(); }));
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_EQ(receiver->FixedPosition(), "POSITION 22.5 113.25 62.0000");
  EXPECT_EQ(receiver->AntennaHeight(), "12");
}

TEST_F(ConfigWindowTest, AveragingShowsAndSendsTheMeanOfItsFixes) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_CONSOLE));
  CPosAve& averaging = frame->PosAve();
  Control<wxChoice>(averaging, 2070)->SetSelection(0);  // 100 samples
  Fire(averaging, wxEVT_BUTTON, 1067);
  EXPECT_FALSE(averaging.FindWindow(1067)->IsEnabled());
  ASSERT_TRUE(sim.WaitForCommand("fix none", 5s));
  // The first ten fixes are left out; then 100 around one point, half a metre either way. They
  // reach the averaging as the data thread sends them: through the map view's position handler.
  ASSERT_TRUE(FeedFixesUntil([&] { return averaging.FindWindow(1067)->IsEnabled(); }));
  EXPECT_EQ(Value(averaging, 1068), "22.500000000000 113.250000000000 50.000");
  EXPECT_FALSE(session->links.state.averagingRequested);
  Fire(averaging, wxEVT_BUTTON, 1069);
  ASSERT_TRUE(sim.WaitForCommand("fix position 22.500000000000 113.250000000000 50.000", 5s));
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "Command sended:fix position 22.500000000000 113.250000000000 50.000\r\n");
}

TEST_F(ConfigWindowTest, StoredPositionsListAddAndDelete) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_CONSOLE));
  for (const char* add : {"addfixpos 22.1 113.1 10\r\n", "addfixpos 22.2 113.2 11\r\n"})
    session->links.serial->SendText(add);
  ASSERT_TRUE(sim.WaitForCommand("addfixpos 22.2 113.2 11", 5s));
  CBaseNetwork& list = frame->BaseNetwork();
  wxCommandEvent show(wxEVT_MENU, WxId(ID_BASE_STATION_LIST));
  frame->GetEventHandler()->ProcessEvent(show);
  ASSERT_TRUE(list.IsShown());
  ASSERT_TRUE(Pump([&] { return list.List().GetItemCount() == 2; }));
  EXPECT_EQ(list.List().GetItemText(1, 3), "2");
  EXPECT_EQ(Value(list, 1133), "30");

  list.List().CheckItem(0, true);
  dialogs.AnswerNextBox(platform::IDYES);
  Fire(list, wxEVT_BUTTON, 1130);
  ASSERT_TRUE(Pump([&] {
    return list.FindWindow(1130)->GetLabel() == "Delete" && list.List().GetItemCount() == 1;
  }));
  EXPECT_EQ(list.List().GetItemText(0, 3), "2");
  EXPECT_EQ(receiver->StoredPositions().count(1), 0u);
  EXPECT_TRUE(sim.WaitForCommand("saveposition", 5s));
  EXPECT_TRUE(list.FindWindow(1128)->IsEnabled());

  Control<wxRadioButton>(list, 1136)->SetValue(true);
  Fire(list, wxEVT_RADIOBUTTON, 1136);
  EXPECT_EQ(Value(list, 1135), "0.01");
  Fire(list, wxEVT_BUTTON, 1132);
  EXPECT_TRUE(sim.WaitForCommand("fixposrange 30 0", 5s));
  EXPECT_TRUE(receiver->PosaveOn());

  // "Save and Close" disables "Add" of the dialog it closes; the next opening has it again.
  RealInput input;
  dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& add) {
    add.Show();
    ASSERT_TRUE(input.Click(add.FindWindow(wxID_CANCEL)));
    ASSERT_TRUE(Pump([&] { return !add.IsShown(); }));
    EXPECT_FALSE(add.FindWindow(1105)->IsEnabled());
  });
  ASSERT_TRUE(input.Click(list.FindWindow(1129)));
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 1; }));
  bool addEnabled = false;
  dialogs.FinishNextDialog(wxID_CANCEL,
                           [&](wxDialog& add) { addEnabled = add.FindWindow(1105)->IsEnabled(); });
  ASSERT_TRUE(input.Click(list.FindWindow(1129)));
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 2; }));
  EXPECT_TRUE(addEnabled);
}

// Through clicks: a receiver averaging for longer than a person may type saves its range
// unchanged; the same time typed is refused.
TEST_F(ConfigWindowTest, ModifyKeepsTheReceiversOwnAveragingTime) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_CONSOLE));
  session->links.serial->SendText("posave on 2000\r\n");
  ASSERT_TRUE(sim.WaitForCommand("posave on 2000", 5s));
  CBaseNetwork& list = frame->BaseNetwork();
  wxCommandEvent show(wxEVT_MENU, WxId(ID_BASE_STATION_LIST));
  frame->GetEventHandler()->ProcessEvent(show);
  ASSERT_TRUE(Pump([&] { return Value(list, 1135) == "2000.0000" && Value(list, 1133) == "30"; }));
  RealInput input;
  ASSERT_TRUE(input.Click(list.FindWindow(1132)));  // Modify
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1; }));
  EXPECT_TRUE(dialogs.Boxes().empty());
  auto commands = sim.ReceivedCommands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "posave on 2000.0000"), commands.end());

  ASSERT_TRUE(TypeOver(input, *Control<wxTextCtrl>(list, 1135), "2000"));
  ASSERT_TRUE(input.Click(list.FindWindow(1132)));
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == 1; }));
  EXPECT_EQ(dialogs.Boxes()[0].text, kPosaveRefusal);
  EXPECT_EQ(receiver->SaveCount(), 1);
}

// Through clicks: the receiver starts averaging and answers no more refresh. Modify, which sends
// the range and the averaging together, would switch the averaging off again as the older reply
// showed it: it waits for the receiver's answers instead.
TEST_F(ConfigWindowTest, ModifyWaitsForTheRefreshsReplies) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_CONSOLE));
  CBaseNetwork& list = frame->BaseNetwork();
  wxCommandEvent show(wxEVT_MENU, WxId(ID_BASE_STATION_LIST));
  frame->GetEventHandler()->ProcessEvent(show);
  ASSERT_TRUE(Pump(
      [&] { return Value(list, 1133) == "30" && Control<wxRadioButton>(list, 1137)->GetValue(); }));
  session->links.serial->SendText("posave on 2\r\n");
  ASSERT_TRUE(sim.WaitForCommand("posave on 2", 5s));
  receiver->SetAnswerStoredPositions(false);
  auto refreshes = [&] {
    auto commands = sim.ReceivedCommands();
    return std::count(commands.begin(), commands.end(), "listfixpos");
  };
  RealInput input;
  ASSERT_TRUE(input.Click(list.FindWindow(1128)));  // Refresh
  ASSERT_TRUE(Pump([&] { return refreshes() == 2; }));
  ASSERT_TRUE(input.Click(list.FindWindow(1132)));  // Modify
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == 1; }));
  EXPECT_EQ(dialogs.Boxes()[0].text, kStoredSettingsNotRead);
  EXPECT_TRUE(receiver->PosaveOn());
  for (const std::string& command : sim.ReceivedCommands())
    EXPECT_FALSE(command.starts_with("posave off") || command.starts_with("fixposrange"))
        << command;
}

// Through clicks and keys: a position typed in DDmm.mm and left when its Add was refused is, at
// the next opening in degrees, the same place written in degrees, so Add sends where it was
// typed; a text that is no position of its form is emptied.
TEST_F(ConfigWindowTest, AddPositionReopensWithItsTextsInDegrees) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_CONSOLE));
  CBaseNetwork& list = frame->BaseNetwork();
  wxCommandEvent show(wxEVT_MENU, WxId(ID_BASE_STATION_LIST));
  frame->GetEventHandler()->ProcessEvent(show);
  ASSERT_TRUE(sim.WaitForCommand("listfixpos", 5s));
  RealInput input;
  auto type = [&](wxDialog& add, int id, const std::string& text) {
    auto* edit = Control<wxTextCtrl>(add, id);
    ASSERT_TRUE(input.ClickIntoField(edit));
    ASSERT_TRUE(input.Key('a', wxMOD_CONTROL));
    ASSERT_TRUE(input.Type(text));
    ASSERT_TRUE(Pump([&] { return edit->GetValue() == text; }));
  };
  auto openAdd = [&](int run, std::function<void(wxDialog&)> act) {
    dialogs.FinishNextDialog(wxID_CANCEL, [&, act](wxDialog& add) {
      add.Show();
      act(add);
      ASSERT_TRUE(input.Click(add.FindWindow(wxID_CANCEL)));  // Save and Close
      ASSERT_TRUE(Pump([&] { return !add.IsShown(); }));
    });
    ASSERT_TRUE(input.Click(list.FindWindow(1129)));
    ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == run; }));
  };

  ASSERT_NO_FATAL_FAILURE(openAdd(1, [&](wxDialog& add) {
    ASSERT_TRUE(input.Click(add.FindWindow(2075)));  // DDmm.mm
    ASSERT_TRUE(Pump([&] { return Control<wxRadioButton>(add, 2075)->GetValue(); }));
    type(add, 1106, "0030.5");
    type(add, 1107, "-007.668");
    ASSERT_TRUE(input.Click(add.FindWindow(1105)));  // Add, refused: no height
    ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == 1; }));
  }));
  EXPECT_EQ(dialogs.Boxes()[0].text, "Please input the value");
  std::string latitude, longitude;
  ASSERT_NO_FATAL_FAILURE(openAdd(2, [&](wxDialog& add) {
    EXPECT_TRUE(Control<wxRadioButton>(add, 2074)->GetValue());  // Degree
    latitude = Value(add, 1106);
    longitude = Value(add, 1107);
    type(add, 1109, "10");
    ASSERT_TRUE(input.Click(add.FindWindow(1105)));
    ASSERT_TRUE(Pump([&] {
      auto commands = sim.ReceivedCommands();
      return std::find(commands.begin(), commands.end(), "addfixpos 0.508333333333 -0.1278 10") !=
             commands.end();
    }));
  }));
  EXPECT_EQ(latitude, "0.508333333333");
  EXPECT_EQ(longitude, "-0.1278");
  for (const std::string& command : sim.ReceivedCommands())
    EXPECT_FALSE(command.starts_with("addfixpos 0030.5")) << command;

  // d,m,s texts that are no position of their form are not read as degrees either.
  ASSERT_NO_FATAL_FAILURE(openAdd(3, [&](wxDialog& add) {
    ASSERT_TRUE(input.Click(add.FindWindow(4076)));  // DD,mm,ss
    ASSERT_TRUE(Pump([&] { return Control<wxRadioButton>(add, 4076)->GetValue(); }));
    type(add, 1106, "22.5");
    type(add, 1107, "113,15,0");
  }));
  ASSERT_NO_FATAL_FAILURE(openAdd(4, [&](wxDialog& add) {
    latitude = Value(add, 1106);
    longitude = Value(add, 1107);
  }));
  EXPECT_EQ(latitude, "");
  EXPECT_EQ(longitude, "113.25");
  EXPECT_EQ(dialogs.Boxes().back().text,
            "These values were no position of the form they were typed in and are cleared:\nLat: "
            "22.5");
}

// The receiver's COM1 list as the data thread last stored it.
bool ReceivedOnCom1(StationdeskSession& session, const std::string& name) {
  ReceiverState& state = session.links.state;
  platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
  const PortLogMap& com1 = state.receivedLogConfig.portLogMaps[PortCom1];
  auto found = com1.find(name);
  return found != com1.end() && found->second;
}

// Through clicks: the dialog shows COM1 with no corrections; the receiver now sends RTCM1005 on
// it and answers a read-back late or never. A save before the read-back's end sends no change of
// the log the dialog has not shown, and says so; once the list is shown it is what a save keeps.
class BaseSaveBeforeTheReadBack : public ConfigWindowTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(BaseSaveBeforeTheReadBack, LeavesTheLogsTheDialogHasNotShown) {
  const bool silent = GetParam();
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown() && !base.Waiting(); }));
  auto* none = Control<wxRadioButton>(base, 1118);
  ASSERT_TRUE(none->GetValue());
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 1);
  if (silent)
    receiver->SetAnswerLogFile(false);
  else
    receiver->SetLogFileDelay(8s);
  RealInput input;
  ASSERT_TRUE(input.Click(base.FindWindow(1156)));  // Read&Refresh
  ASSERT_TRUE(Pump([&] { return ReceivedOnCom1(*session, "RTCM1005"); }));
  if (silent) {
    ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == 1; }));
    EXPECT_EQ(dialogs.Boxes()[0].text, kNoAnswer);
  }
  const size_t boxes = dialogs.Boxes().size();
  EXPECT_TRUE(none->GetValue());
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));  // Config&Save
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1; }));
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == boxes + 1; }));
  EXPECT_EQ(dialogs.Boxes().back().text, kSettingsNotRead);
  EXPECT_EQ(CommandsNaming(sim.ReceivedCommands(), {"RTCM1005"}), std::vector<std::string>());
  EXPECT_EQ(receiver->Logs("COM1").count("RTCM1005"), 1u);
  if (silent) return;

  // The late end of the read-back shows the list; a save then keeps it, without a word.
  ASSERT_TRUE(Pump([&] { return Control<wxRadioButton>(base, 1142)->GetValue(); }));
  receiver->SetLogFileDelay(0ms);
  ASSERT_TRUE(Pump([&] { return !base.Waiting(); }));
  const size_t shownBoxes = dialogs.Boxes().size();
  ASSERT_TRUE(input.Click(base.FindWindow(1157)));
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 2 && !base.Waiting(); }));
  EXPECT_EQ(dialogs.Boxes().size(), shownBoxes);
  EXPECT_EQ(CommandsNaming(sim.ReceivedCommands(), {"RTCM1005"}), std::vector<std::string>());
  EXPECT_EQ(receiver->Logs("COM1").count("RTCM1005"), 1u);
}

INSTANTIATE_TEST_SUITE_P(SlowAndSilent, BaseSaveBeforeTheReadBack, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Silent" : "Slow"; });

// Through clicks: the same for the rover dialog, whose pages show GPGGA off on COM1.
TEST_F(ConfigWindowTest, ARoverSaveBeforeTheReadBackLeavesTheLogsItHasNotShown) {
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_ROVER));
  CRoverDlg& rover = *Page().RoverDlg();
  ASSERT_TRUE(Pump([&] { return rover.IsShown() && !rover.Waiting(); }));
  receiver->SetLog("COM1", "GPGGA", "ONTIME", 1);
  receiver->SetAnswerLogFile(false);
  RealInput input;
  ASSERT_TRUE(input.Click(rover.FindWindow(1156)));  // Read&Refresh
  ASSERT_TRUE(Pump([&] { return ReceivedOnCom1(*session, "GPGGA"); }));
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == 1; }));  // did not answer
  EXPECT_EQ(Control<wxComboBox>(rover.Page(0), 1200)->GetValue(), "OFF");
  ASSERT_TRUE(input.Click(rover.FindWindow(1157)));  // Config&Save
  ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == 1 && dialogs.Boxes().size() == 2; }));
  EXPECT_EQ(dialogs.Boxes().back().text, kSettingsNotRead);
  EXPECT_EQ(CommandsNaming(sim.ReceivedCommands(), {"GPGGA"}), std::vector<std::string>());
  EXPECT_EQ(receiver->Logs("COM1").count("GPGGA"), 1u);
}

// Through clicks and keys: a base that also sends messages the RTCM 3 page has no row for keeps
// them over a Finish with nothing changed, over a changed period and over the saves.
TEST_F(ConfigWindowTest, BaseMessagesWithoutARowStayAsTheReceiverHasThem) {
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 10);
  receiver->SetLog("COM1", "RTCM1094", "ONTIME", 0.05);
  receiver->SetLog("COM1", "RTCM1114", "ONTIME", 0.2);
  ASSERT_NO_FATAL_FAILURE(Connect(IDC_MODE_BASE));
  CBaseMode& base = *Page().BaseMode();
  ASSERT_TRUE(Pump([&] { return base.IsShown() && !base.Waiting(); }));
  RealInput input;
  auto finishCom1Page = [&](int run, const char* rtcm1005) {
    dialogs.FinishNextDialog(wxID_OK, [&, rtcm1005](wxDialog& page) {
      page.Show();
      if (rtcm1005) {
        ASSERT_TRUE(TypeOver(input, *Control<wxComboBox>(page, 1161), rtcm1005));
      }
      ASSERT_TRUE(input.Click(page.FindWindow(1174)));  // Finish
      ASSERT_TRUE(Pump([&] { return !page.IsShown(); }));
    });
    ASSERT_TRUE(input.Click(base.FindWindow(1159)));  // Detail of COM1
    ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == run; }));
    ASSERT_TRUE(input.Click(base.FindWindow(1157)));  // Config&Save
    ASSERT_TRUE(Pump([&] { return receiver->SaveCount() == run && !base.Waiting(); }));
  };
  ASSERT_NO_FATAL_FAILURE(finishCom1Page(1, nullptr));
  ASSERT_NO_FATAL_FAILURE(finishCom1Page(2, "ontime 5"));
  const std::vector<std::string> received = sim.ReceivedCommands();
  EXPECT_EQ(CommandsNaming(received, {"RTCM1094", "RTCM1114"}), std::vector<std::string>());
  EXPECT_EQ(CommandsNaming(received, {"RTCM1005"}),
            std::vector<std::string>{"log com1 RTCM1005 ontime 5.00"});
  auto logs = receiver->Logs("COM1");
  EXPECT_DOUBLE_EQ(logs.at("RTCM1094").period, 0.05);
  EXPECT_DOUBLE_EQ(logs.at("RTCM1114").period, 0.2);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

}  // namespace

namespace {

// Types into a combo box as a person does: focus, select all, type a letter (set), erase it
// (clear). False when the box takes no focus or its text does not follow.
bool SetAndClear(wxComboBox& box, wxUIActionSimulator& keys) {
  constexpr auto kLimit = std::chrono::seconds(10);
  box.SetFocus();
  if (!Pump([&] { return wxWindow::FindFocus() == &box; }, kLimit)) return false;
  keys.Char('a', wxMOD_CONTROL);
  keys.Char('x');
  if (!Pump([&] { return box.GetValue() == "x"; }, kLimit)) return false;
  keys.Char(WXK_BACK);
  return Pump([&] { return box.GetValue().empty(); }, kLimit);
}

std::vector<wxComboBox*> ComboBoxes(wxWindow& window) {
  std::vector<wxComboBox*> boxes;
  for (wxWindow* child : window.GetChildren())
    if (auto* box = dynamic_cast<wxComboBox*>(child)) boxes.push_back(box);
  return boxes;
}

wxComboBox& BoxOf(wxWindow& page, int designId) {
  return *Control<wxComboBox>(page, designId);
}

}  // namespace

TEST_F(ConfigWindowTest, NoControlOfTheConfigurationCarriesAStockId) {
  OpenFrame();
  for (wxWindow* top : wxTopLevelWindows)
    EXPECT_EQ(platform::StockIdWindows(*top), std::vector<std::string>()) << top->GetName();
  MessagePageFlags flags;
  for (auto kind : {CBaseMessagePage::Kind::Rtcm3, CBaseMessagePage::Kind::Rtcm2,
                    CBaseMessagePage::Kind::Cmr, CBaseMessagePage::Kind::FileLogging}) {
    CBaseMessagePage page(frame, kind, session->configContext, flags, 0);
    EXPECT_EQ(platform::StockIdWindows(page), std::vector<std::string>());
  }
}

// After the window library's update handlers have had their say every trigger and format box of
// the message pages and of a rover page is enabled and takes the focus; those whose design ids
// are the library's edit commands are set and cleared by keys.
TEST_F(ConfigWindowTest, EveryMessageBoxTakesTypedInput) {
  OpenFrame();
  wxUIActionSimulator keys;
  MessagePageFlags flags;
  flags.Reset();
  size_t boxes = 0;
  auto check = [&](wxWindow& page, const std::vector<int>& typedInto) {
    page.Show();
    page.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (wxComboBox* box : ComboBoxes(page)) {
      EXPECT_TRUE(box->IsEnabled()) << box->GetId();
      ++boxes;
    }
    for (int id : typedInto) EXPECT_TRUE(SetAndClear(BoxOf(page, id), keys)) << id;
  };
  {
    CBaseMessagePage probe(frame, CBaseMessagePage::Kind::Cmr, session->configContext, flags, 0);
    probe.Show();
    wxComboBox* first = ComboBoxes(probe).front();
    first->SetFocus();
    if (!Pump([&] { return wxWindow::FindFocus() == first; }, std::chrono::seconds(10)))
      GTEST_SKIP() << "no keyboard focus on this display";
  }
  // Vectors, not initializer lists: a list's array would not outlive the pair built from it.
  const std::pair<CBaseMessagePage::Kind, std::vector<int>> pages[] = {
      {CBaseMessagePage::Kind::Rtcm3, {5031, 5032, 5033, 1161}},  // RTCM1071-1073, RTCM1005
      {CBaseMessagePage::Kind::Rtcm2, {}},
      {CBaseMessagePage::Kind::Cmr, {}},
      {CBaseMessagePage::Kind::FileLogging, {}}};
  for (const auto& [kind, typed] : pages) {
    CBaseMessagePage page(frame, kind, session->configContext, flags, 0);
    check(page, typed);
  }
  // Default turns GPVTG on; the keys switch it off again.
  CRoverDlg& rover = *Page().RoverDlg();
  rover.Show();
  rover.OnBnClickedDefault();
  EXPECT_EQ(BoxOf(rover.Page(0), 5007).GetValue(), "ontime 1");
  check(rover.Page(0), {5007, 5008, 5032, 5034, 5031});  // GPVTG, GPZDA, PSRDOP, PSRXYZ, RANGECMP
  EXPECT_EQ(boxes, 38u + 3u + 4u + 10u + 26u + 15u);
}
