// The main dialog on a laptop's 1280x800 screen and on a wider one (this test's display): both
// lists show at least ten rows, every column of the mark list and the picture list's capture
// time stay in view whatever the file names, names of up to 30 characters are whole, a longer
// name is whole on hover, and a wider screen gives the lists the room to show every time whole.
// ZELMOR_SCREENSHOTS names a folder for a picture of the dialog.

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "phototagger/CPhototaggerDlg.h"
#include "platform/DialogScript.h"
#include "platform/TextFormat.h"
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
      const std::string name = k == 1   ? longName_
                               : k == 2 ? spacedName_
                               : k == 3 ? thirtyName_
                                        : "IMG_20180506_1000" + std::to_string(10 + k) + ".jpg";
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
  const std::string spacedName_ = "IMG 0005 with spaces.jpg";
  const std::string thirtyName_ = "DSC_20180506_100003_0003_W.jpg";
  platform::DialogScript script_;
  TempFolder data_;
  TempFolder programs_;
  TempFolder work_;
  CPhototaggerDlg* dialog_ = nullptr;
};

TEST_F(SmallScreen, ListsShowTenRowsAndTheCaptureTimeOnALaptopScreen) {
  ASSERT_EQ(longName_.size(), 63u);
  ASSERT_EQ(thirtyName_.size(), 30u);
  const wxRect screen = wxDisplay(0u).GetGeometry();
  const bool laptop = screen.GetSize() == wxSize(1280, 800);
  ASSERT_TRUE(laptop || screen.GetWidth() >= 1600) << "run on a 1280x800 or a wider display";
  dialog_->Show();
  ASSERT_TRUE(RealInput::Shown(*dialog_));
  // A laptop's screen is filled; a wider one is not, yet the window opens wider than a laptop's.
  if (laptop)
    EXPECT_EQ(dialog_->GetSize().GetWidth(), screen.GetWidth());
  else
    EXPECT_GT(dialog_->GetSize().GetWidth(), 1280);
  RealInput input;
  script_.ChooseNext(work_.Path());
  ASSERT_TRUE(input.Click(dialog_->FindWindow(CPhototaggerDlg::IDC_SELECT_WORK_DIR)));
  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  wxListCtrl* marks = List(CPhototaggerDlg::IDC_MARKS);
  ASSERT_TRUE(Pump([&] { return pictures->GetItemCount() == kRows; }));
  ASSERT_EQ(marks->GetItemCount(), kRows);
  ASSERT_TRUE(PumpUntilPainted(*dialog_));
  if (const char* folder = std::getenv("ZELMOR_SCREENSHOTS"))
    SaveScreenshot(*dialog_, platform::Format("%s/phototagger-%dx%d.png", folder, screen.GetWidth(),
                                              screen.GetHeight()));

  EXPECT_TRUE(screen.Contains(dialog_->GetScreenRect())) << dialog_->GetScreenRect().GetHeight();
  EXPECT_GE(pictures->GetCountPerPage(), 10);
  EXPECT_GE(marks->GetCountPerPage(), 10);
  // The capture time whole in view beside the long name; every shown column of the marks too.
  EXPECT_LE(ColumnEnd(*pictures, 3), pictures->GetClientSize().GetWidth());
  EXPECT_GE(pictures->GetColumnWidth(3), pictures->GetTextExtent("2018:05:06 10:00:01").GetWidth());
  EXPECT_LE(ColumnEnd(*marks, marks->GetColumnCount() - 1), marks->GetClientSize().GetWidth());
  EXPECT_EQ(pictures->GetItemText(1, 0), longName_);
  // Names of up to 30 characters whole beside the check box, as a list of their own measures
  // them for itself.
  wxListCtrl measure(dialog_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  measure.EnableCheckBoxes(true);
  measure.AppendColumn("FileName");
  for (long row : {2L, 3L}) {
    const wxString name = pictures->GetItemText(row, 0);
    measure.DeleteAllItems();
    measure.InsertItem(0, name);
    measure.SetColumnWidth(0, wxLIST_AUTOSIZE);
    EXPECT_GE(pictures->GetColumnWidth(0), measure.GetColumnWidth(0)) << name;
  }
  // Beyond a laptop's screen the creation and modification times are whole too.
  if (!laptop) {
    for (int column : {1, 2})
      EXPECT_GE(pictures->GetColumnWidth(column),
                pictures->GetTextExtent(pictures->GetItemText(0, column)).GetWidth());
  }

  // The long name is shortened in its column and shown whole where the pointer rests on it.
  wxRect cell;
  ASSERT_TRUE(pictures->GetSubItemRect(1, 0, cell));
  EXPECT_LT(pictures->GetColumnWidth(0), pictures->GetTextExtent(longName_).GetWidth());
  ASSERT_TRUE(input.MoveTo(
      pictures->ClientToScreen(cell.GetPosition() + wxPoint(40, cell.GetHeight() / 2))));
  // With the times it shortened for the names, on a laptop's screen.
  const wxString times =
      "\nCreateTime " + pictures->GetItemText(1, 1) + "\nModifyTime " + pictures->GetItemText(1, 2);
  const wxString tip = laptop ? wxString(longName_) + times : wxString(longName_);
  ASSERT_TRUE(Pump([&] {
    return pictures->GetToolTip() && pictures->GetToolTip()->GetTip() == tip;
  })) << (pictures->GetToolTip() ? pictures->GetToolTip()->GetTip() : "no tip");
}

}  // namespace
