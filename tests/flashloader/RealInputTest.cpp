// A whole update as a person makes it: the file typed into its field, the fast rate chosen with
// the keyboard and Next clicked, through the X server, against the simulator's boot loader.

#include "BootLoaderRig.h"
#include "FakeSerialEngine.h"

#include "flashloader/CAdvanceSetting.h"
#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSelectFile.h"
#include "flashloader/CSendUpdate.h"
#include "flashloader/CSerialEngine.h"
#include "flashloader/CWizardPages.h"
#include "platform/DialogScript.h"
#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ReceiverSimulator.h"

#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace flashloader;
using namespace flashloader::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FlashloaderRealInput, UpdatePagesAnswerClicksAndKeys) {
  TempFolder temp;
  BootLoaderRig rig(temp.Path());
  simulator::ReceiverSimulator& sim = rig.sim;
  ASSERT_TRUE(sim.Start());
  const fs::path& file = rig.file;

  platform::DialogScript script;
  CReplyMatcher matcher;
  RecordingLog log;
  UpdateSession session;
  CSerialEngine engine;
  WizardContext context{engine, matcher, log, session, ParseCommandLine({sim.SlavePath()})};
  auto* wizard = new CWizardPages(nullptr, context);
  wizard->Show();
  CSelectFile& page = wizard->PageOne();
  auto* field = dynamic_cast<wxTextCtrl*>(page.FindWindow(CSelectFile::IDC_UPDATE_FILE));
  auto* baud = dynamic_cast<wxComboBox*>(page.FindWindow(CSelectFile::IDC_BAUD));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(baud, nullptr);

  RealInput input;
  ASSERT_TRUE(input.ClickIntoField(field));
  ASSERT_TRUE(input.Type(file.string()));
  ASSERT_TRUE(Pump([&] { return field->GetValue() == file.string(); }));
  // Tab from the file field past its browse button and the port to the rate.
  for (int field = 0; field < 3; ++field) ASSERT_TRUE(input.Key(WXK_TAB));
  ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(baud); }));
  ASSERT_TRUE(input.Choose("230400"));
  ASSERT_TRUE(Pump([&] { return baud->GetStringSelection() == "230400"; }));
  ASSERT_TRUE(input.Click(wizard->FindWindow(wxID_FORWARD)));

  ASSERT_TRUE(Pump([&] { return !script.Boxes().empty(); }, 60s));
  EXPECT_EQ(script.Boxes()[0].text, "Update Succeed!");
  EXPECT_EQ(wizard->CurrentPage(), 1);
  EXPECT_EQ(rig.bootLoader->AnnouncedBaud(), 230400);
  EXPECT_TRUE(rig.Received());
  ASSERT_TRUE(input.Click(wizard->FindWindow(wxID_OK)));
  EXPECT_TRUE(Pump([&] { return !wizard->IsShown(); }));
  wizard->Destroy();
  wxTheApp->ProcessPendingEvents();
  sim.Stop();
}

// "Advance Setting" left with Escape or the close box changes nothing; OK hands its choice on.
// Escape closes the wizard as Cancel does, wherever its focus is.
TEST(FlashloaderRealInput, OnlyOkTakesTheAdvanceSettingAndEscapeCancels) {
  platform::DialogScript script;
  CReplyMatcher matcher;
  RecordingLog log;
  UpdateSession session;
  FakeSerialEngine engine;
  WizardContext context{engine, matcher, log, session, ParseCommandLine({})};
  auto* wizard = new CWizardPages(nullptr, context);
  wizard->Show();
  ASSERT_TRUE(RealInput::Focused(*wizard));
  auto* advance = dynamic_cast<wxCheckBox*>(wizard->PageOne().FindWindow(CSelectFile::IDC_ADVANCE));
  ASSERT_NE(advance, nullptr);
  RealInput input;
  // The manual reset ticked in the dialog, which is then left as given.
  const auto tickAndLeave = [&](const std::function<void(wxDialog&)>& leave) {
    return [&, leave](wxDialog& dialog) {
      dialog.Show();
      ASSERT_TRUE(RealInput::Focused(dialog));
      auto* manual = dialog.FindWindow(CAdvanceSetting::IDC_MANUAL_RESET);
      ASSERT_TRUE(input.Click(manual));
      ASSERT_TRUE(Pump([&] { return static_cast<wxCheckBox*>(manual)->GetValue(); }));
      leave(dialog);
      ASSERT_TRUE(Pump([&] { return !dialog.IsShown(); }));
    };
  };
  script.FinishNextDialog(wxID_CANCEL,
                          tickAndLeave([&](wxDialog&) { ASSERT_TRUE(input.Key(WXK_ESCAPE)); }));
  ASSERT_TRUE(input.Click(advance));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 1; }));
  EXPECT_FALSE(advance->GetValue());
  script.FinishNextDialog(wxID_CANCEL, tickAndLeave([](wxDialog& dialog) { dialog.Close(); }));
  ASSERT_TRUE(input.Click(advance));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 2; }));
  EXPECT_FALSE(advance->GetValue());
  script.FinishNextDialog(wxID_OK, tickAndLeave([&](wxDialog& dialog) {
                            ASSERT_TRUE(input.Click(dialog.FindWindow(CAdvanceSetting::IDC_OK)));
                          }));
  ASSERT_TRUE(input.Click(advance));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 3; }));
  EXPECT_TRUE(advance->GetValue());

  ASSERT_TRUE(RealInput::Focused(*wizard));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  EXPECT_TRUE(Pump([&] { return !wizard->IsShown(); }));
  EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
  wizard->Destroy();
  wxTheApp->ProcessPendingEvents();
}

// After a refused update, "< Back" leads to page 1, where it is disabled: the focus moves on, so
// Escape still leaves the wizard.
TEST(FlashloaderRealInput, EscapeLeavesAfterBackFromAFailedUpdate) {
  TempFolder temp;
  BootLoaderRig rig(temp.Path(), simulator::BootLoaderMode::Verdict::Failed);
  ASSERT_TRUE(rig.sim.Start());
  platform::DialogScript script;
  CReplyMatcher matcher;
  RecordingLog log;
  UpdateSession session;
  CSerialEngine engine;
  WizardContext context{engine, matcher, log, session, ParseCommandLine({rig.sim.SlavePath()})};
  auto* wizard = new CWizardPages(nullptr, context);
  wizard->Show();
  auto* field =
      dynamic_cast<wxTextCtrl*>(wizard->PageOne().FindWindow(CSelectFile::IDC_UPDATE_FILE));
  ASSERT_NE(field, nullptr);
  RealInput input;
  ASSERT_TRUE(input.ClickIntoField(field));
  ASSERT_TRUE(input.Type(rig.file.string()));
  ASSERT_TRUE(Pump([&] { return field->GetValue() == rig.file.string(); }));
  ASSERT_TRUE(input.Click(wizard->FindWindow(wxID_FORWARD)));
  wxWindow* back = wizard->FindWindow(wxID_BACKWARD);
  ASSERT_TRUE(Pump([&] { return wizard->CurrentPage() == 1 && back->IsEnabled(); }, 120s));
  ASSERT_TRUE(input.Click(back));
  ASSERT_TRUE(Pump([&] { return wizard->CurrentPage() == 0 && !back->IsEnabled(); }));
  ASSERT_TRUE(RealInput::Focused(*wizard));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  EXPECT_TRUE(Pump([&] { return !wizard->IsShown(); }));
  wizard->Destroy();
  wxTheApp->ProcessPendingEvents();
  rig.sim.Stop();
}
