// The main dialog on a laptop's 1280x800 screen (this test's display): both lists show at least
// ten rows, every column of the mark list and the picture list's capture time stay in view
// whatever the file names, and a shortened name is whole on hover. ZELMOR_SCREENSHOTS names a
// folder for a picture of the dialog.

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "phototagger/CPhototaggerDlg.h"
#include "platform/DialogScript.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/JpegBuilder.h"
#include "tests/phototagger/MainDialogSetup.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 24;

class SmallScreen : public testing::Test {
 protected:
  void SetUp() override {
    fixture::PrepareMainDialog(data_, programs_);
    // A camera's names and one of 63 characters, the one the lists must not let push the
    // capture time out of view.
    std::string ppk;
    for (int k = 0; k < kRows; ++k) {
      fixture::JpegSpec spec;
      spec.gps = false;
      spec.dateTime = "2018:05:06 10:00:" + std::string(k < 10 ? "0" : "") + std::to_string(k);
      const std::string name =
          k == 1 ? longName_ : "IMG_20180506_1000" + std::to_string(10 + k) + ".jpg";
      fixture::WriteFile(work_ / name, fixture::BuildJpeg(spec));
      // The widest texts of each mark column.
      ppk += fixture::MarkRecords(fixture::kWeek, 36018.0 + k, "NARROW_FLOAT", -22.50833333333,
                                  -113.25, 1050.1234);
    }
    fs::create_directory(work_ / "workingtemp");
    work_.Write("workingtemp/result.ppk", ppk);
    dialog_ = new CPhototaggerDlg(nullptr, programs_.Path());
  }
  void TearDown() override {
    dialog_->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  wxListCtrl* List(int id) { return static_cast<wxListCtrl*>(dialog_->FindWindow(id)); }

  // Where the column ends, counted from the list's left edge.
  static int ColumnEnd(wxListCtrl& list, int column) {
    int right = 0;
    for (int k = 0; k <= column; ++k) right += list.GetColumnWidth(k);
    return right;
  }

  const std::string longName_ = "DJI_20180506_100001_0001_V_survey_block_B_north_strip_07_WX.jpg";
  platform::DialogScript script_;
  TempFolder data_;
  TempFolder programs_;
  TempFolder work_;
  CPhototaggerDlg* dialog_ = nullptr;
};

TEST_F(SmallScreen, ListsShowTenRowsAndTheCaptureTimeOnALaptopScreen) {
  ASSERT_EQ(longName_.size(), 63u);
  const wxRect screen = wxDisplay(0u).GetGeometry();
  ASSERT_EQ(screen.GetSize(), wxSize(1280, 800)) << "run on a 1280x800 display";
  dialog_->Show();
  ASSERT_TRUE(RealInput::Shown(*dialog_));
  script_.ChooseNext(work_.Path());
  wxCommandEvent choose(wxEVT_BUTTON, CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  dialog_->GetEventHandler()->ProcessEvent(choose);
  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  wxListCtrl* marks = List(CPhototaggerDlg::IDC_MARKS);
  ASSERT_EQ(pictures->GetItemCount(), kRows);
  ASSERT_EQ(marks->GetItemCount(), kRows);
  ASSERT_TRUE(PumpUntilPainted(*dialog_));
  if (const char* folder = std::getenv("ZELMOR_SCREENSHOTS"))
    SaveScreenshot(*dialog_, std::string(folder) + "/phototagger-1280x800.png");

  EXPECT_TRUE(screen.Contains(dialog_->GetScreenRect())) << dialog_->GetScreenRect().GetHeight();
  EXPECT_GE(pictures->GetCountPerPage(), 10);
  EXPECT_GE(marks->GetCountPerPage(), 10);
  // The capture time whole in view beside the long name; every shown column of the marks too.
  EXPECT_LE(ColumnEnd(*pictures, 3), pictures->GetClientSize().GetWidth());
  EXPECT_GE(pictures->GetColumnWidth(3), pictures->GetTextExtent("2018:05:06 10:00:01").GetWidth());
  EXPECT_LE(ColumnEnd(*marks, marks->GetColumnCount() - 1), marks->GetClientSize().GetWidth());
  EXPECT_EQ(pictures->GetItemText(1, 0), longName_);

  // The long name is shortened in its column and shown whole where the pointer rests on it.
  wxRect cell;
  ASSERT_TRUE(pictures->GetSubItemRect(1, 0, cell));
  EXPECT_LT(pictures->GetColumnWidth(0), pictures->GetTextExtent(longName_).GetWidth());
  RealInput input;
  ASSERT_TRUE(input.MoveTo(
      pictures->ClientToScreen(cell.GetPosition() + wxPoint(40, cell.GetHeight() / 2))));
  ASSERT_TRUE(Pump([&] {
    return pictures->GetToolTip() && pictures->GetToolTip()->GetTip() == longName_;
  })) << (pictures->GetToolTip() ? pictures->GetToolTip()->GetTip() : "no tip");
}

}  // namespace
