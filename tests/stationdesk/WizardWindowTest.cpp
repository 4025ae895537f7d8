// The command wizard in the running program against the simulated receiver: the sets' lines as
// the receiver gets them, the position dialog with its history and its averaging, the guards.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "stationdesk/config/CAntennSet.h"
#include "stationdesk/config/CCmdWizard.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/config/CWZProperty.h"
#include "tests/common/RealInput.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/WaitUntil.h"
#include "tests/common/WindowControls.h"
#include "tests/stationdesk/ConfigWindowFixture.h"
#include "tools/simulator/ConfigCommandHandler.h"

using namespace std::chrono_literals;

namespace {

// Fills latitude (1088), longitude (1089) and height (5010) by control id. SetValue raises the
// text event in wxWidgets, so the filters of the edits run as they do for typed text.
void TypePosition(wxWindow& dialog, const char* latitude, const char* longitude,
                  const char* height) {
  Control<wxTextCtrl>(dialog, 1088)->SetValue(latitude);
  Control<wxTextCtrl>(dialog, 1089)->SetValue(longitude);
  Control<wxTextCtrl>(dialog, 5010)->SetValue(height);
}

// Opens the main frame for each test but leaves the receiver unconnected until Connect() is
// called, so that the offline behaviour can be tested with the same fixture.
class WizardWindowTest : public ConfigWindowFixture {
 protected:
  WizardWindowTest() { OpenFrame(); }

  // An ASSERT in a helper leaves only the helper, so callers wrap this in ASSERT_NO_FATAL_FAILURE
  // to stop the test too. The simulated receiver must be up before the serial port is connected to
  // it.
  void Connect() {
    ASSERT_NO_FATAL_FAILURE(StartReceiver(receiver));
    session->StartDataThread();
    ConnectSerial();
  }

  CCmdWizard& Wizard() { return frame->CommandWizard(); }
  // The handler is called by hand after the selection, so the line list already shows the chosen
  // set when this returns.
  void ChooseSet(long set) {
    Wizard().Sets().Select(set);
    Wizard().OnSetSelected(set);
  }
  // Boxes add up over a test, oldest first. Comparing with the full list therefore also proves
  // that no further box appeared.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }

  // Shared with the simulator, which calls it as a command handler, while the tests read the fixed
  // position from it.
  std::shared_ptr<simulator::ConfigCommandHandler> receiver =
      std::make_shared<simulator::ConfigCommandHandler>();
};

TEST_F(WizardWindowTest, SetsGoOutLineByLineWithTheTypedPosition) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_EQ(Wizard().Sets().Count(), 2);
  EXPECT_EQ(Wizard().Sets().List().TipAt(1), "For Base Station");
  ChooseSet(0);
  EXPECT_FALSE(Wizard().Lines().NewButton().IsEnabled());
  Fire(Wizard(), wxEVT_BUTTON, 2080);
  // The set's lines go out in order, so waiting for its last line is enough for both.
  ASSERT_TRUE(sim.WaitForCommand("interfacemode auto", 30s));
  auto commands = sim.ReceivedCommands();
  ASSERT_GE(commands.size(), 2u);
  // Counted from the end, because connecting may have sent commands of its own before the set.
  EXPECT_EQ(commands[commands.size() - 2], "fix none");
  EXPECT_EQ(commands.back(), "interfacemode auto");

  // The base set asks for the position and sends it as typed; the position is remembered.
  ChooseSet(1);
  // The steps for the dialog are registered before button 2080 is fired, because the dialog opens
  // and closes inside that call.
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& position) {
    TypePosition(position, "22.5a", "-0.25", "10");  // the letter is refused as typed
    Fire(position, wxEVT_BUTTON, 3);
  });
  Fire(Wizard(), wxEVT_BUTTON, 2080);
  ASSERT_TRUE(sim.WaitForCommand("fix position 22.5 -0.25 10", 30s));
  // The simulator works on its own thread and may list the command before the handler has stored
  // the position, so the state is waited for separately.
  EXPECT_TRUE(WaitUntil([&] { return receiver->FixedPosition() == "POSITION 22.5 -0.25 10"; }));
  std::string entry = platform::GetPrivateProfileString("Position History", "T0", "", 260,
                                                        platform::SettingsFilePath());
  // The first 20 characters are the time and a space. They depend on the clock, so only the
  // position behind them is compared.
  EXPECT_EQ(entry.substr(20), "22.5 -0.25 10");

  // The next time the history fills the edits; discard stops the set.
  std::string filled;
  dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& position) {
    // A failing ASSERT in here ends the lambda only. "filled" then stays empty and the comparison
    // after the dialog fails as well.
    auto* recent = Control<wxChoice>(position, 1087);
    ASSERT_EQ(recent->GetCount(), 1u);
    // SetSelection raises no event on a wxChoice, so the choice event that fills the edits is
    // fired on the next line.
    recent->SetSelection(0);
    Fire(position, wxEVT_CHOICE, 1087);
    filled = Value(position, 1088) + " " + Value(position, 1089) + " " + Value(position, 5010);
  });
  // Taken before the set is applied, so that an unchanged count afterwards proves that a discarded
  // dialog sends no line of it.
  size_t sent = sim.ReceivedCommands().size();
  Fire(Wizard(), wxEVT_BUTTON, 2080);
  EXPECT_EQ(filled, "22.5 -0.25 10");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The action was canceled because no setting."}));
  EXPECT_EQ(sim.ReceivedCommands().size(), sent);
}

// Through keys and clicks: a base position outside its range is refused naming its field,
// nothing goes out and nothing is remembered; an entry kept in the file before is not offered.
TEST_F(WizardWindowTest, ABasePositionOutOfRangeIsRefusedAndNotKept) {
  const std::string settings = platform::SettingsFilePath();
  // Written before the dialog opens and loads the history. Longitude 400 and height -99999 are
  // both out of range, so the entry must be dropped.
  platform::WritePrivateProfileString("Position History", "T0",
                                      "2026/12/01 10:00:00 22.5 400 -99999", settings);
  ASSERT_NO_FATAL_FAILURE(Connect());
  Wizard().Show();
  ChooseSet(1);
  RealInput input;
  // 99 is more than the history can hold, so a 0 at the end can only come from the dialog's own
  // list.
  unsigned offered = 99;
  dialogs.FinishNextDialog(wxID_CANCEL, [&](wxDialog& position) {
    // Real clicks need the dialog on the screen.
    position.Show();
    offered = Control<wxChoice>(position, 1087)->GetCount();
    // Longitude and height are in range, so the refusal can only be about the latitude of 95.
    for (auto [id, text] : {std::pair{1088, "95"}, {1089, "113.25"}, {5010, "10"}}) {
      auto* edit = Control<wxTextCtrl>(position, id);
      ASSERT_TRUE(input.ClickIntoField(edit));
      ASSERT_TRUE(input.Type(text));
      // Key presses reach the edit through the event loop, so the loop runs until the text is
      // there before the next field is clicked.
      ASSERT_TRUE(Pump([&] { return edit->GetValue() == text; }));
    }
    ASSERT_TRUE(input.Click(position.FindWindow(3)));  // OK
    ASSERT_TRUE(Pump([&] { return !dialogs.Boxes().empty(); }));
    // A refusal leaves the dialog open, so the user can correct the value instead of typing all
    // three again.
    EXPECT_TRUE(position.IsShown());
    ASSERT_TRUE(input.Click(position.FindWindow(wxID_CANCEL)));  // discard
    ASSERT_TRUE(Pump([&] { return !position.IsShown(); }));
  });
  const size_t sent = sim.ReceivedCommands().size();
  ASSERT_TRUE(input.Click(Wizard().FindWindow(2080)));
  // Two boxes are expected from one dialog: the refusal of the latitude, then the wizard's own
  // message once the dialog was discarded.
  ASSERT_TRUE(Pump([&] { return dialogs.DialogsRun() == 1 && dialogs.Boxes().size() == 2; }));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"The Latitude value must be one number from -90 to 90.",
                                      "The action was canceled because no setting."}));
  EXPECT_EQ(offered, 0u);
  EXPECT_EQ(sim.ReceivedCommands().size(), sent);
  EXPECT_EQ(receiver->FixedPosition(), "NONE");
}

TEST_F(WizardWindowTest, OfflineApplySaysSoOnceAndGuardsKeepTheSystemsRows) {
  ChooseSet(0);
  Fire(Wizard(), wxEVT_BUTTON, 2080);
  // Set 0 has two lines, yet one box appears: the failure is reported for the set and not once for
  // each line.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Faied to apply, Please check the connection."}));

  CMyListBox& sets = Wizard().Sets();
  // The result of these handlers is a veto: false keeps the row as it was, and the guard shows its
  // box before returning.
  EXPECT_FALSE(sets.OnEndEditLabel(0, "Mine"));
  EXPECT_FALSE(sets.OnBeforeRemoveItem(1));
  EXPECT_EQ(sets.Text(0), "Working Mode(Rover)");
  // With two system sets the new row gets index 2, the first one that WizardRowProtected leaves
  // free.
  long mine = sets.AddItem("");
  EXPECT_TRUE(sets.OnEndEditLabel(mine, "Mine"));
  ChooseSet(mine);
  CCmdListBox& lines = Wizard().Lines();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_TRUE(lines.NewButton().IsEnabled());
  // A set of the user's takes any lines, its first two included.
  long first = lines.AddItem("");
  EXPECT_TRUE(lines.OnEndEditLabel(first, "log version"));
  EXPECT_TRUE(lines.OnBeforeRemoveItem(first));
  ChooseSet(0);
  // Row 0 of the user's own set could be changed and removed just above, while a line of set 0 is
  // refused. The guard on lines goes by the chosen set, not by the row number alone.
  EXPECT_FALSE(lines.OnEndEditLabel(1, "freset"));
  EXPECT_EQ(lines.Text(1), "interfacemode auto");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Faied to apply, Please check the connection.",
                            "You can custom a new item, dont't modify the system setting.",
                            "Dont't modify the system setting.",
                            "You can custom a new item, dont't modify the system setting."}));

  // Pictures for a person to look at.
  std::filesystem::path pictures = std::filesystem::path(ZELMOR_BIN_DIR) / ".." / "config-pictures";
  // Does nothing when the folder exists from an earlier run.
  std::filesystem::create_directories(pictures);
  CAntennSet antenna(frame, 22.5, 113.25, 10);
  for (auto [dialog, name] : {std::pair<wxDialog*, const char*>{&Wizard(), "command_wizard.png"},
                              {&antenna, "antenna_dialog.png"}}) {
    dialog->Show();
    SaveScreenshot(*dialog, (pictures / name).string());
    dialog->Hide();
  }
}

TEST_F(WizardWindowTest, PositionDialogAveragesAFreshRun) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  CPosAve& averaging = frame->PosAve();
  CWZProperty position(frame, session->configContext, averaging, platform::SettingsFilePath());
  // The dialog is never shown here, so the step that fills its controls with their defaults is run
  // by hand.
  position.InitDialog();
  EXPECT_EQ(Control<wxChoice>(position, 2070)->GetStringSelection(), "3000");
  EXPECT_EQ(Value(position, 2066), "3");
  // Fixes of an earlier run that the GGA watchdog gave up must not mix into the new one.
  ASSERT_TRUE(averaging.Averager().Arm(100, 3));
  // Sixty fixes leave fifty samples, so ten of them do not count. They lie far from the receiver's
  // position, and a single one kept would shift the average of the new run.
  for (int i = 0; i < 60; ++i) averaging.OnPositionFix(40, 10, 500, 0);
  // The averager itself stays armed with its old samples; only the request is withdrawn. Starting
  // again therefore has to clear the samples.
  session->links.state.averagingRequested = false;  // as the watchdog gives up
  ASSERT_EQ(averaging.Averager().SampleCount(), 50u);
  // Typing keeps a number only.
  Control<wxTextCtrl>(position, 1088)->SetValue("1-2.5x");
  // Both the minus inside the number and the letter are dropped, and the remaining characters
  // close up.
  EXPECT_EQ(Value(position, 1088), "12.5");

  Control<wxChoice>(position, 2070)->SetSelection(0);  // 100 samples
  Fire(position, wxEVT_BUTTON, 1090);
  EXPECT_FALSE(position.FindWindow(1090)->IsEnabled());
  EXPECT_EQ(averaging.Averager().SampleCount(), 0u);
  // Fire reaches the handler although the button is disabled, so this tests the handler's own
  // check for a run in progress.
  Fire(position, wxEVT_BUTTON, 1090);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Position averaging have been running in [Position averaging] dialog!"}));

  // The button is enabled again when the run ends, so it serves as the signal that the result is
  // in the edits.
  ASSERT_TRUE(FeedFixesUntil([&] { return position.FindWindow(1090)->IsEnabled(); }));
  EXPECT_EQ(Value(position, 1088), "22.500000000000");
  EXPECT_EQ(Value(position, 1089), "113.250000000000");
  EXPECT_NEAR(std::stod(Value(position, 5010)), 50, 1e-6);  // through ECEF and back
  // A height near 50 has two digits before its decimal mark, so a point must stand at index 2. A
  // comma would not be found.
  EXPECT_EQ(Value(position, 5010).find('.'), 2u);
  EXPECT_EQ(Control<wxGauge>(position, 2092)->GetValue(), 999);
  // The result goes to the dialog that started the run, and the averaging dialog's edit stays
  // empty although both use the same averager.
  EXPECT_TRUE(Value(averaging, 1068).empty());

  // No GGA for the averaging: Yes turns it on and arms again.
  dialogs.AnswerNextBox(platform::IDYES);
  position.OnAskEnableGga();
  ASSERT_TRUE(sim.WaitForCommand("log gpgga ontime 1", 30s));
  EXPECT_TRUE(session->links.state.averagingRequested);
  // Withdraws the request by hand, so that no averaging is left wanted when the fixture is taken
  // down.
  session->links.state.averagingRequested = false;
}

// Typed as a person types: a deviation that is no number of the field's range starts no
// averaging in either dialog, and the antenna height fix opens only from a typed position.
TEST_F(WizardWindowTest, AveragingAndTheAntennaFixTakeOnlyNumbersOfTheirFields) {
  CPosAve& averaging = frame->PosAve();
  CWZProperty position(frame, session->configContext, averaging, platform::SettingsFilePath());
  position.InitDialog();
  position.Show();
  averaging.Show();
  RealInput input;
  // Selects and deletes the old text first, since the edit holds a default or the text of the
  // previous case. For an empty text the deletion is the whole input.
  const auto type = [&](wxWindow& dialog, int id, const std::string& text) {
    auto* edit = Control<wxTextCtrl>(dialog, id);
    ASSERT_TRUE(input.ClickIntoField(edit));
    ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
    ASSERT_TRUE(input.Key(WXK_DELETE));
    if (!text.empty()) {
      ASSERT_TRUE(input.Type(text));
    }
    ASSERT_TRUE(Pump([&] { return edit->GetValue().utf8_string() == text; }));
  };
  const std::string refusal = "The Max distance deviation value must be one number from 1 to 10.";
  // "0.5" lies below the range, "3 m" has text behind its number, and "1e1" would be 10 but is
  // refused for its exponent. Unlike the position edits, this one keeps letters, so the check
  // happens when the button is clicked.
  for (const std::string text : {"abc", "3 m", "0.5", "1e1", ""}) {
    SCOPED_TRACE(text);
    for (auto [dialog, button] : {std::pair<wxWindow*, int>{&position, 1090}, {&averaging, 1067}}) {
      // Boxes add up over the loop, so each click is judged by one more box than before.
      const size_t boxes = dialogs.Boxes().size();
      type(*dialog, 2066, text);
      ASSERT_TRUE(input.Click(dialog->FindWindow(button)));
      ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == boxes + 1; }));
      EXPECT_EQ(dialogs.Boxes().back().text, refusal);
      // Both dialogs start the same averager, so this holds for either button.
      EXPECT_FALSE(averaging.Averager().Armed());
      EXPECT_TRUE(dialog->FindWindow(button)->IsEnabled());
    }
  }

  type(position, 1088, "95");
  type(position, 1089, "113.25");
  type(position, 5010, "10");
  const size_t boxes = dialogs.Boxes().size();
  ASSERT_TRUE(input.Click(position.FindWindow(1095)));  // "Antennal Height fix"
  ASSERT_TRUE(Pump([&] { return dialogs.Boxes().size() == boxes + 1; }));
  EXPECT_EQ(dialogs.Boxes().back().text, "The Latitude value must be one number from -90 to 90.");
  // No dialog ran, so the refusal came before the antenna dialog was opened.
  EXPECT_EQ(dialogs.DialogsRun(), 0);
}

}  // namespace

// Escape in a list's in-place editor drops that edit only: the new row goes, and the wizard
// stays open.
TEST_F(WizardWindowTest, EscapeInANewSetsNameDropsItAndTheWizardStays) {
  Wizard().Show();
  RealInput input;
  ASSERT_TRUE(RealInput::Shown(Wizard()));
  CMyListBox& sets = Wizard().Sets();
  const long before = sets.Count();
  ASSERT_TRUE(input.Click(&sets.NewButton()));
  ASSERT_TRUE(Pump([&] { return sets.Count() == before + 1; }));
  // Runs the idle handlers now, before waiting for the in-place editor to take the focus.
  wxTheApp->ProcessIdle();
  // A focused text control means that the editor is open. Keys sent earlier would miss it, and
  // Escape could reach the wizard itself.
  ASSERT_TRUE(Pump([&] {
    wxWindow* focus = wxWindow::FindFocus();
    return focus && dynamic_cast<wxTextCtrl*>(focus);
  }));
  ASSERT_TRUE(input.Type("tmp"));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return sets.Count() == before; }));
  EXPECT_TRUE(Wizard().IsShown());
  // The count alone would also be right if another row had been removed and "tmp" kept.
  for (long row = 0; row < sets.Count(); ++row) EXPECT_NE(sets.Text(row), "tmp");
}
