/*
 * Drives a CEpochfitDlg with synthetic events and checks the paths it shows, the message boxes it
 * raises and the file it writes. Each test starts with a fresh folder holding a short GGA track
 * and an observation file with one event mark. Paths go in through scripted pickers or drop
 * events, and a click on Process then turns them into the result file. Answers for pickers, boxes
 * and dialogs are queued on the script before the event that needs them.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <string>

#include "epochfit/CEpochfitDlg.h"
#include "platform/DialogScript.h"
#include "tests/common/TempFolder.h"
#include "tests/epochfit/GgaFixtureWriter.h"
#include "tests/epochfit/RinexFixtureWriter.h"

namespace {

using platform::DialogScript;

class Dialog : public testing::Test {
 protected:
  void SetUp() override {
    std::string gga;
    for (int k = 0; k <= 5; ++k) {
      gga +=
          fixture::GgaSentence({36000.0 + k, 22.5 + 1e-4 * k, 113.25 + 2e-4 * k, 50.0 + 0.1 * k});
    }
    gga_ = gga;
    ggaPath_ = folder_.Write("track.nmea", gga);
    // The mark is on GPS time and the track on UTC, 18 s behind in 2017: 10:00:19.5 becomes
    // 10:00:01.5, halfway between the track's second and third epochs.
    rinexPath_ = folder_.Write(
        "rover.17o", fixture::V2Header(8) + fixture::V2EventEpoch({2017, 6, 12, 10, 0, 19.5}, 1));
  }

  // The handler has finished when ProcessEvent returns, so callers can check its effects at once.
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Click(int id) {
    wxWindow* control = dialog_.FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  // The cast is unchecked, so the id must be that of a text control in the dialog.
  std::string Shown(int id) {
    return static_cast<wxTextCtrl*>(dialog_.FindWindow(id))->GetValue().utf8_string();
  }

  // The path is queued first because the picker opens and returns within the click. An empty path
  // plays a cancelled picker.
  void Pick(int button, const std::string& path) {
    script_.ChooseNext(path);
    Click(button);
  }

  void Drop(const std::string& path) {
    // The event owns the array and deletes it.
    auto* files = new wxString[1]{wxString::FromUTF8(path)};
    wxDropFilesEvent event(wxEVT_DROP_FILES, 1, files);
    dialog_.GetEventHandler()->ProcessEvent(event);
  }

  // Gives an empty string when no box was shown, so a missing box fails the comparison instead of
  // calling back() on an empty list.
  std::string LastBox() {
    const auto boxes = script_.Boxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }

  // Members are built in this order and destroyed in reverse, so the script and the folder exist
  // for the dialog's whole life.
  DialogScript script_;
  TempFolder folder_;
  CEpochfitDlg dialog_{nullptr};
  std::string gga_;
  std::string ggaPath_;
  std::string rinexPath_;
};

TEST_F(Dialog, PickersFillThePathsAndProcessWritesTheChosenForm) {
  Pick(CEpochfitDlg::IDC_GGA_OPEN, ggaPath_);
  Pick(CEpochfitDlg::IDC_RINEX_OPEN, rinexPath_);
  Pick(CEpochfitDlg::IDC_SAVE_AS, folder_.File("marks"));
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_GGA_FILE), ggaPath_);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_RINEX_FILE), rinexPath_);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_SAVE_PATH), folder_.File("marks.txt"));
  const auto pickers = script_.Pickers();
  ASSERT_EQ(pickers.size(), 3u);
  EXPECT_NE(pickers[1].wildcard.find("*.??o;*.??O"), std::string::npos);
  EXPECT_EQ(pickers[2].kind, platform::PickerKind::SaveFile);

  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Finished.\n1 of 1 mark positioned.");
  EXPECT_EQ(script_.Boxes().back().caption, "Epochfit");
  // The mark is 1.5 s into the track: 22.5 + 1.5 * 1e-4 = 22.50015 and 113.25 + 1.5 * 2e-4 =
  // 113.2503. H is altitude plus undulation, 50.15 + 2.0 = 52.15.
  EXPECT_EQ(ReadFile(folder_.File("marks.txt")),
            "1    ,100001.50, LAT = 22.500150000  LON = 113.250300000  H = 52.1500\r\n");

  // SetSelection sends no event, so the new form has to be picked up from the control when Process
  // is clicked.
  static_cast<wxChoice*>(dialog_.FindWindow(CEpochfitDlg::IDC_RESULT_FORMAT))->SetSelection(2);
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(ReadFile(folder_.File("marks.txt")).substr(0, 20), "1    ,100001.50, X =");

  // A name with ".txt" anywhere is kept as chosen.
  Pick(CEpochfitDlg::IDC_SAVE_AS, folder_.File("marks.txt.bak"));
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_SAVE_PATH), folder_.File("marks.txt.bak"));
  // A cancelled picker changes nothing.
  Pick(CEpochfitDlg::IDC_GGA_OPEN, "");
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_GGA_FILE), ggaPath_);
}

// A mark outside the track has no line in the form: the last box says how many were positioned.
TEST_F(Dialog, TheEndSaysHowManyMarksWerePositioned) {
  rinexPath_ = folder_.Write("two.17o", fixture::V2Header(8) +
                                            fixture::V2EventEpoch({2017, 6, 12, 10, 0, 19.5}, 1) +
                                            fixture::V2EventEpoch({2017, 6, 12, 11, 0, 0.0}, 1));
  Pick(CEpochfitDlg::IDC_GGA_OPEN, ggaPath_);
  Pick(CEpochfitDlg::IDC_RINEX_OPEN, rinexPath_);
  Pick(CEpochfitDlg::IDC_SAVE_AS, folder_.File("marks"));
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Finished.\n1 of 2 marks positioned.");
}

// Each step mends the input refused in the step before, so the run gets as far as the next check.
// The order of the steps therefore follows the order of the dialog's checks.
TEST_F(Dialog, FailuresAreReportedAndLeaveTheOutputAlone) {
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Invalid Source File Path.");

  Pick(CEpochfitDlg::IDC_GGA_OPEN, folder_.Write("other.nmea", "$GPGSV,1,1,00*79\n"));
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Contents check fail.");

  Pick(CEpochfitDlg::IDC_GGA_OPEN, ggaPath_);
  Pick(CEpochfitDlg::IDC_RINEX_OPEN, folder_.File("missing.17o"));
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Can't open obs file.");

  Pick(CEpochfitDlg::IDC_RINEX_OPEN, rinexPath_);
  Pick(CEpochfitDlg::IDC_SAVE_AS, folder_.File("no/such/folder.txt"));
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Invalid Save File Path.");

  // The GGA track itself chosen as the output is refused, not emptied.
  const std::string trackAsText = folder_.Write("track.txt", gga_);
  Pick(CEpochfitDlg::IDC_GGA_OPEN, trackAsText);
  Pick(CEpochfitDlg::IDC_SAVE_AS, trackAsText);
  Click(CEpochfitDlg::ID_PROCESS);
  EXPECT_EQ(LastBox(), "Invalid Save File Path.");
  // The box alone would not prove this: opening the file for writing could already have emptied
  // it.
  EXPECT_EQ(ReadFile(trackAsText), gga_);
}

TEST_F(Dialog, DroppedFiles) {
  Drop(rinexPath_);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_RINEX_FILE), rinexPath_);
  Drop(ggaPath_);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_GGA_FILE), ggaPath_);
  // A track saved as text is taken as the track, never as the output.
  const std::string trackAsText = folder_.Write("track.txt", gga_);
  Drop(trackAsText);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_GGA_FILE), trackAsText);
  EXPECT_TRUE(script_.Boxes().empty());

  // This text holds no GGA sentence, so the dialog asks before taking it as the output. No leaves
  // the path empty and Yes fills it in.
  const std::string other = folder_.Write("notes.txt", "keep me\n");
  script_.AnswerNextBox(platform::IDNO);
  Drop(other);
  ASSERT_EQ(script_.Boxes().size(), 1u);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_SAVE_PATH), "");
  script_.AnswerNextBox(platform::IDYES);
  Drop(other);
  EXPECT_EQ(Shown(CEpochfitDlg::IDC_SAVE_PATH), other);
  // Accepting the drop only names the output; the old contents stay until a run writes there.
  EXPECT_EQ(ReadFile(other), "keep me\n");
}

TEST_F(Dialog, AboutBox) {
  // Queued first, because the handler runs the dialog before ProcessEvent returns.
  script_.FinishNextDialog(wxID_OK);
  wxCommandEvent event(wxEVT_MENU, CEpochfitDlg::ID_ABOUT);
  dialog_.GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(script_.DialogsRun(), 1);
}

}  // namespace
