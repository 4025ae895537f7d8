// The wizard's windows under a virtual display: controls, buttons and message boxes, once
// against a refusal and once through a whole update against the simulator's boot loader.

#include "BootLoaderRig.h"
#include "FakeSerialEngine.h"

#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSelectFile.h"
#include "flashloader/CSendUpdate.h"
#include "flashloader/CSerialEngine.h"
#include "flashloader/CWizardPages.h"
#include "platform/DialogScript.h"
#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ReceiverSimulator.h"

#include "tests/common/PumpEvents.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace flashloader;
using namespace flashloader::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

template <typename T>
T* Control(wxWindow* page, int id) {
  return dynamic_cast<T*>(page->FindWindow(id));
}

void Click(wxWindow* dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  ASSERT_NE(button, nullptr);
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {}

  TempFolder temp_;
  fs::path folder_{temp_.Path()};
  platform::DialogScript script;
  CReplyMatcher matcher;
  RecordingLog log;
  UpdateSession session;
};

}  // namespace

TEST_F(WizardWindowTest, CommandLinePortShowsAndBadFileIsRefused) {
  FakeSerialEngine engine;
  WizardContext context{engine, matcher, log, session, ParseCommandLine({"COM7", "460800"})};
  EXPECT_EQ(context.commandLine.firstScanIndex, 2);
  auto* wizard = new CWizardPages(nullptr, context);
  auto& page = wizard->PageOne();
  EXPECT_EQ(Control<wxComboBox>(&page, CSelectFile::IDC_PORT)->GetValue(), "COM7");
  EXPECT_EQ(Control<wxComboBox>(&page, CSelectFile::IDC_BAUD)->GetSelection(), 3);
  EXPECT_EQ(Control<wxTextCtrl>(&page, CSelectFile::IDC_STATUS)->GetValue(), "");

  Control<wxTextCtrl>(&page, CSelectFile::IDC_UPDATE_FILE)
      ->SetValue((folder_ / "none.bin").string());
  Click(wizard, wxID_FORWARD);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Invalidate Update File");
  EXPECT_TRUE(engine.opens.empty());
  EXPECT_TRUE(wizard->FindWindow(wxID_FORWARD)->IsEnabled());

  Click(wizard, wxID_CANCEL);  // during the scan phase: no question
  EXPECT_EQ(script.Boxes().size(), 1u);
  wizard->Destroy();
}

TEST_F(WizardWindowTest, WholeUpdateThroughTheWindows) {
  BootLoaderRig rig(folder_);
  simulator::ReceiverSimulator& sim = rig.sim;
  ASSERT_TRUE(sim.Start());
  const fs::path& file = rig.file;

  CSerialEngine engine;
  WizardContext context{engine, matcher, log, session, ParseCommandLine({sim.SlavePath()})};
  auto* wizard = new CWizardPages(nullptr, context);
  auto& page = wizard->PageOne();
  EXPECT_EQ(Control<wxComboBox>(&page, CSelectFile::IDC_PORT)->GetValue(), sim.SlavePath());
  Control<wxTextCtrl>(&page, CSelectFile::IDC_UPDATE_FILE)->SetValue(file.string());
  Control<wxComboBox>(&page, CSelectFile::IDC_BAUD)->SetSelection(2);
  Click(wizard, wxID_FORWARD);
  EXPECT_FALSE(wizard->FindWindow(wxID_FORWARD)->IsEnabled());

  ASSERT_TRUE(Pump([&] { return !script.Boxes().empty(); }, 40s));
  EXPECT_EQ(script.Boxes()[0].text, "Update Succeed!");
  EXPECT_EQ(wizard->CurrentPage(), 1);
  EXPECT_TRUE(wizard->FindWindow(wxID_OK)->IsShown());
  EXPECT_EQ(rig.bootLoader->AnnouncedBaud(), 230400);
  EXPECT_TRUE(rig.Received());
  EXPECT_TRUE(log.Has("Prepare data transfer."));
  EXPECT_TRUE(log.Has("update finished."));
  wizard->Destroy();
  wxTheApp->ProcessPendingEvents();
  sim.Stop();
}
