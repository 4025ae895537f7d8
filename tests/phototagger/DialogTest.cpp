#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "phototagger/CGEOTaggedList.h"
#include "phototagger/CPhototaggerDlg.h"
#include "phototagger/CProDlg.h"
#include "phototagger/CRTKOption.h"
#include "phototagger/CTrajectroyDialog.h"
#include "phototagger/CWarningDiff.h"
#include "phototagger/CWeb.h"
#include "phototagger/ExiftoolScan.h"
#include "phototagger/PpkResults.h"
#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/RinexFirstLines.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/JpegBuilder.h"
#include "tests/phototagger/MainDialogSetup.h"
#include "tests/phototagger/MarkedRecording.h"

namespace fs = std::filesystem;
using platform::DialogScript;

namespace {

using fixture::kWeek;
using fixture::MarkRecords;

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    fixture::PrepareMainDialog(data_, programs_);
    dialog_ = new CPhototaggerDlg(nullptr, programs_.Path());
  }
  void TearDown() override {
    dialog_->Destroy();
    wxTheApp->ProcessPendingEvents();
  }

  void Click(int id) {
    wxWindow* control = dialog_->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }
  void Type(int id, const std::string& text) {
    static_cast<wxTextCtrl*>(dialog_->FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
  }
  std::string LastBox() {
    const auto boxes = script_.Boxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }
  wxListCtrl* List(int id) { return static_cast<wxListCtrl*>(dialog_->FindWindow(id)); }

  // Three pictures 5 s apart and, from an earlier run, three marks 5 s apart.
  void MakeWorkingFolder(double lastMarkSeconds = 24.0) {
    for (int k = 0; k < 3; ++k) {
      fixture::JpegSpec spec;
      spec.gps = false;
      spec.dateTime = "2018:05:06 10:00:0" + std::to_string(k * 3);
      fixture::WriteFile(work_ / ("IMG_" + std::to_string(k) + ".jpg"), fixture::BuildJpeg(spec));
    }
    fs::create_directory(work_ / "workingtemp");
    work_.Write("workingtemp/result.ppk", MarkRecords(kWeek, 18.0) +
                                              MarkRecords(kWeek, 21.0, "NARROW_FLOAT") +
                                              MarkRecords(kWeek, lastMarkSeconds));
    script_.ChooseNext(work_.Path());
    Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  }

  bool WaitForTagging() {
    return Pump([&] { return !dialog_->GeotagRunning(); });
  }

  DialogScript script_;
  TempFolder data_;
  TempFolder programs_;
  TempFolder work_;
  CPhototaggerDlg* dialog_ = nullptr;
};

TEST_F(Dialogs, ChoosingTheFolderListsPicturesAndEarlierMarks) {
  MakeWorkingFolder();
  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  wxListCtrl* marks = List(CPhototaggerDlg::IDC_MARKS);
  ASSERT_EQ(pictures->GetItemCount(), 3);
  EXPECT_EQ(pictures->GetItemText(0, 0), "IMG_0.jpg");
  EXPECT_EQ(pictures->GetItemText(2, 3), "2018:05:06 10:00:06");
  EXPECT_TRUE(pictures->IsItemChecked(1));
  ASSERT_EQ(marks->GetItemCount(), 3);
  EXPECT_EQ(marks->GetItemText(0, 0), "2018:05:06 00:00:00.000");
  EXPECT_EQ(marks->GetItemText(0, 1), "N22 30 30.000000");
  EXPECT_EQ(marks->GetItemText(1, 6), "FLOAT");
  EXPECT_TRUE(marks->IsItemChecked(2));
  EXPECT_EQ(
      static_cast<wxTextCtrl*>(dialog_->FindWindow(CPhototaggerDlg::IDC_WORK_DIR))->GetValue(),
      work_.Path());
  EXPECT_EQ(script_.Pickers().back().title, "Select the working directory");
}

// At the default size a long camera file name leaves the capture time in view, the mark time
// shows its thousandths, and no column but the names cuts its longest text (a name is shortened
// to what the times leave, whole on hover); a PNG named .jpg is listed unticked with the reason.
TEST_F(Dialogs, ListsShowEveryTextWholeAtTheDefaultSize) {
  dialog_->Show();
  ASSERT_TRUE(Pump([&] { return dialog_->IsShownOnScreen(); }));
  for (int k = 0; k < 3; ++k) {
    fixture::JpegSpec spec;
    spec.gps = false;
    spec.dateTime = "2018:05:06 10:00:0" + std::to_string(k * 3);
    fixture::WriteFile(work_ / ("IMG_20180506_10000" + std::to_string(k) + "A.jpg"),
                       fixture::BuildJpeg(spec));
  }
  work_.Write("renamed.jpg", fixture::TinyPng());
  fs::create_directory(work_ / "workingtemp");
  work_.Write("workingtemp/result.ppk",
              MarkRecords(kWeek, 18.0) + MarkRecords(kWeek, 21.0) + MarkRecords(kWeek, 24.0));
  script_.ChooseNext(work_.Path());
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);

  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  wxListCtrl* marks = List(CPhototaggerDlg::IDC_MARKS);
  ASSERT_EQ(pictures->GetItemCount(), 4);
  ASSERT_EQ(marks->GetItemCount(), 3);
  EXPECT_EQ(pictures->GetItemText(0, 0).size(), 24u);
  EXPECT_TRUE(pictures->IsItemChecked(2));
  EXPECT_EQ(pictures->GetItemText(3, 0), "renamed.jpg");
  EXPECT_EQ(pictures->GetItemText(3, 3), "Not a JPEG (PNG)");
  EXPECT_FALSE(pictures->IsItemChecked(3));

  // Every shown column as wide as its longest text, names of 24 characters included; on a
  // screen 1280 wide the creation and modification times give up their room for the names. The
  // sum of the widths is where the last column ends.
  const int checkBox = wxRendererNative::Get().GetCheckBoxSize(pictures).GetWidth();
  const auto columnsEnd = [&](wxListCtrl* list) {
    int right = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
      const int width = list->GetColumnWidth(column);
      right += width;
      if (width == 0) continue;  // the marks' raw degrees, hidden
      wxListItem heading;
      heading.SetMask(wxLIST_MASK_TEXT);
      list->GetColumn(column, heading);
      int longest = list->GetTextExtent(heading.GetText()).GetWidth();
      for (long row = 0; row < list->GetItemCount(); ++row)
        longest = std::max(longest, list->GetTextExtent(list->GetItemText(row, column)).GetWidth() +
                                        (column == 0 ? checkBox : 0));
      if (list != pictures || (column != 1 && column != 2)) {
        EXPECT_GE(width, longest) << list->GetId() << " column " << column;
      }
    }
    return right;
  };
  // Both lists whole in view, the picture list's capture time last.
  EXPECT_LE(columnsEnd(pictures), pictures->GetClientSize().GetWidth());
  EXPECT_LE(columnsEnd(marks), marks->GetClientSize().GetWidth());
}

TEST_F(Dialogs, ScrollingOneListScrollsTheOtherToTheSameTopRow) {
  dialog_->Show();
  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  wxListCtrl* marks = List(CPhototaggerDlg::IDC_MARKS);
  for (int row = 0; row < 60; ++row) {
    pictures->InsertItem(row, wxString::Format("IMG_%d.jpg", row));
    marks->InsertItem(row, wxString::Format("mark %d", row));
  }
  ASSERT_TRUE(
      Pump([&] { return pictures->GetCountPerPage() > 0 && pictures->GetCountPerPage() < 60; }));
  wxRect row;
  ASSERT_TRUE(pictures->GetItemRect(0, row));

  pictures->ScrollList(0, 3 * row.height);
  ASSERT_TRUE(Pump([&] { return marks->GetTopItem() == 3; })) << marks->GetTopItem();
  // The follow is no scroll of its own: the first list stays where the user put it.
  marks->InsertItem(60, "a later mark");  // something for the loop to handle before looking again
  ASSERT_TRUE(Pump([&] { return marks->GetItemCount() == 61; }));
  EXPECT_EQ(pictures->GetTopItem(), 3);

  marks->ScrollList(0, 5 * row.height);
  ASSERT_TRUE(Pump([&] { return pictures->GetTopItem() == 8; })) << pictures->GetTopItem();
  EXPECT_EQ(marks->GetTopItem(), 8);
}

TEST_F(Dialogs, GeotagTagsCopiesAndLocksTheListsWhileItRuns) {
  MakeWorkingFolder();
  Type(CPhototaggerDlg::IDC_HEIGHT_OFFSET, "1.5");
  Click(CPhototaggerDlg::IDC_GEOTAG);
  // The pairs are fixed: nothing that chooses them can change during the run.
  if (dialog_->GeotagRunning()) {
    EXPECT_FALSE(List(CPhototaggerDlg::IDC_PICTURES)->IsEnabled());
    EXPECT_FALSE(dialog_->FindWindow(CPhototaggerDlg::IDC_SELECT_WORK_DIR)->IsEnabled());
    EXPECT_FALSE(dialog_->FindWindow(CPhototaggerDlg::IDC_RUN)->IsEnabled());
  }
  ASSERT_TRUE(WaitForTagging());
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Finished!", 0) == 0; })) << LastBox();
  EXPECT_TRUE(dialog_->FindWindow(CPhototaggerDlg::IDC_GEOTAG)->IsEnabled());
  EXPECT_TRUE(List(CPhototaggerDlg::IDC_MARKS)->IsEnabled());
  wxListCtrl* results = dialog_->ResultDialog()->List();
  ASSERT_TRUE(
      Pump([&] { return results->GetItemCount() == 3 && results->GetItemText(2, 1) != ""; }));
  EXPECT_EQ(results->GetItemText(1, 0), "IMG_1.jpg");
  EXPECT_EQ(results->GetItemText(1, 1), "N22.50833333");
  EXPECT_EQ(results->GetItemText(1, 3), "51.623001");
  EXPECT_EQ(results->GetItemText(1, 5), "FLOAT");
  EXPECT_EQ(dialog_->ResultDialog()->Progress(), 100);
  EXPECT_TRUE(dialog_->ResultDialog()->FindWindow(CGEOTaggedList::IDC_PPK_TXT)->IsEnabled());
  EXPECT_EQ(work_.Read("geotag/ppk.txt").substr(0, 51),
            "IMG_0.jpg\t22.50833333333\t113.25000000000\t51.623\tFIX");

  // Closing the result dialog after a whole run asks nothing.
  const size_t boxes = script_.Boxes().size();
  dialog_->ResultDialog()->Close();
  EXPECT_EQ(script_.Boxes().size(), boxes);
  EXPECT_FALSE(dialog_->ResultDialog()->IsShown());
}

// Typed as a person types: the field clicked, its text replaced, Geotag clicked. A text that is
// no number writes nothing; a signed number is added to every tagged height.
TEST_F(Dialogs, HeightOffsetIsANumberOrGeotagStopsBeforeWriting) {
  MakeWorkingFolder();
  dialog_->Show();
  RealInput input;
  auto* offset = static_cast<wxTextCtrl*>(dialog_->FindWindow(CPhototaggerDlg::IDC_HEIGHT_OFFSET));
  wxWindow* geotag = dialog_->FindWindow(CPhototaggerDlg::IDC_GEOTAG);
  const auto typeOffset = [&](const std::string& text) {
    ASSERT_TRUE(input.ClickIntoField(offset));
    ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
    ASSERT_TRUE(input.Key(WXK_DELETE));
    if (!text.empty()) {
      ASSERT_TRUE(input.Type(text));
    }
    ASSERT_TRUE(Pump([&] { return offset->GetValue().utf8_string() == text; }))
        << offset->GetValue();
  };
  const std::string number = "The Height Offset value must be a number";
  const std::string range = "The Height Offset value must lie from -10000 to 10000 metres";
  const std::pair<std::string, std::string> refused[] = {
      {"29,097", number},
      {"29.097 m", number},
      {"abc", number},
      {"1e3", number},
      {"", number},
      // No height on the earth is this far off: a slip of the keys, not an offset.
      {"4294967296", range},
      {"-10000.5", range}};
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    const size_t boxes = script_.Boxes().size();
    typeOffset(text);
    ASSERT_TRUE(input.Click(geotag));
    ASSERT_TRUE(Pump([&] { return script_.Boxes().size() > boxes; }));
    EXPECT_EQ(LastBox(), message);
    EXPECT_FALSE(dialog_->GeotagRunning());
    EXPECT_FALSE(fs::exists(work_ / "geotag"));
  }

  typeOffset("+29.097");
  ASSERT_TRUE(input.Click(geotag));
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Finished!", 0) == 0; })) << LastBox();
  ASSERT_TRUE(WaitForTagging());
  const auto read = platform::RunAndCapture(
      {"exiftool", "-n", "-s3", "-GPSAltitude", work_ / "geotag/IMG_0.jpg"});
  EXPECT_NEAR(std::atof(read.output.c_str()), 50.1234 + 29.097, 1e-3) << read.output;
  EXPECT_EQ(work_.Read("geotag/ppk.txt").substr(0, 51),
            "IMG_0.jpg\t22.50833333333\t113.25000000000\t79.220\tFIX");
}

TEST_F(Dialogs, IntervalWarningAndCountMismatchStopTagging) {
  MakeWorkingFolder(40.0);  // the third mark 19 s after the second, the picture 3 s after it
  script_.FinishNextDialog(wxID_CANCEL, [](wxDialog& warning) {
    auto* list = static_cast<wxListCtrl*>(warning.FindWindow(CWarningDiff::IDC_LIST));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), "IMG_1.jpg--IMG_2.jpg");
    EXPECT_EQ(list->GetItemText(0, 1), "3");
    EXPECT_EQ(list->GetItemText(0, 2), "19.000");
  });
  Click(CPhototaggerDlg::IDC_GEOTAG);
  EXPECT_EQ(script_.DialogsRun(), 1);
  EXPECT_FALSE(dialog_->GeotagRunning());
  EXPECT_FALSE(fs::exists(work_ / "geotag/IMG_0.jpg"));

  List(CPhototaggerDlg::IDC_PICTURES)->CheckItem(0, false);
  Click(CPhototaggerDlg::IDC_GEOTAG);
  EXPECT_EQ(LastBox(),
            "Picture quantity does not match with Event Mark quantity. (Selected Picture:2, "
            "Selected Event Mark:3).");
}

TEST_F(Dialogs, AFailedTableLeavesTheProgramRunningAndTheButtonsOn) {
  MakeWorkingFolder();
  fs::create_directories(work_ / "geotag/ppk.txt");  // cannot be opened as a file
  Click(CPhototaggerDlg::IDC_GEOTAG);
  ASSERT_TRUE(WaitForTagging());
  ASSERT_TRUE(Pump([&] {
    return LastBox() == "Failed to Create ppk.txt File.Please check the working directory.";
  }));
  EXPECT_TRUE(dialog_->FindWindow(CPhototaggerDlg::IDC_RUN)->IsEnabled());
  EXPECT_TRUE(dialog_->FindWindow(CPhototaggerDlg::IDC_GEOTAG)->IsEnabled());
  EXPECT_TRUE(dialog_->IsBeingDeleted() == false);
}

// A working folder that takes no file is said so as RUN says it, before anything is tagged; the
// table's message names the folder of the copies, not a Windows path.
TEST_F(Dialogs, GeotagSaysAFolderCannotBeWrittenAsRunDoes) {
  const std::string notAFolder = work_.Write("a-file", "x");  // nothing can be made below it
  script_.ChooseNext(notAFolder);
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  Click(CPhototaggerDlg::IDC_GEOTAG);
  EXPECT_EQ(LastBox(), "The working folder " + notAFolder + " cannot be written.");

  fs::create_directory(work_ / "empty");
  script_.ChooseNext(work_.File("empty"));
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  Click(CPhototaggerDlg::IDC_GEOTAG);
  EXPECT_EQ(LastBox(),
            "No Picture. Please check the result in ppk.txt in " + work_.File("empty/geotag"));
}

// Started right after a download filled the data folder's dated folder, the recording pickers
// open there, not in the program's current folder; the rover's follows the base's, a field
// that holds a path opens at it, and each opens on the entry that shows the files at hand. The
// real RINEX 2 pair under an archive's upper-case names is taken.
TEST_F(Dialogs, RecordingPickersOpenWhereTheFilesAre) {
  fs::create_directory(data_ / "20261218");
  const std::string download = data_ / "20261218";
  const std::string base = data_.Write("20261218/0115abc.dat", "recording");
  const std::string fixtures = std::string(ZELMOR_FIXTURES) + "/phototagger/georinex_14601736.18";
  TempFolder archive;
  const std::string rover = archive.Write("ROVER.18O", ReadFile(fixtures + "o"));
  const std::string navigation = archive.Write("ROVER.18N", ReadFile(fixtures + "n"));

  dialog_->Show();
  ASSERT_TRUE(RealInput::Shown(*dialog_));
  RealInput input;
  const auto pick = [&](int id, const std::string& answer) {
    const std::size_t before = script_.Pickers().size();
    script_.ChooseNext(answer);
    EXPECT_TRUE(input.Click(dialog_->FindWindow(id)));
    EXPECT_TRUE(Pump([&] { return script_.Pickers().size() > before; })) << id;
    return script_.Pickers().empty() ? platform::PickerCall{} : script_.Pickers().back();
  };
  const auto shown = [&](int id) {
    return static_cast<wxTextCtrl*>(dialog_->FindWindow(id))->GetValue().utf8_string();
  };

  platform::PickerCall call = pick(CPhototaggerDlg::IDC_SELECT_BASE, base);
  EXPECT_EQ(call.folder, download);
  EXPECT_EQ(call.filterIndex, 0);  // "Zelmor Binary": the download's recordings
  ASSERT_TRUE(Pump([&] { return shown(CPhototaggerDlg::IDC_BASE_FILE) == base; }));

  call = pick(CPhototaggerDlg::IDC_SELECT_ROVER, rover);
  EXPECT_EQ(call.folder, download);  // beside the base
  ASSERT_TRUE(Pump([&] { return shown(CPhototaggerDlg::IDC_ROVER_FILE) == rover; })) << LastBox();
  EXPECT_TRUE(dialog_->Session().RoverIsRinex());
  EXPECT_EQ(dialog_->Session().NavigationN(), navigation);

  call = pick(CPhototaggerDlg::IDC_SELECT_ROVER, "");
  EXPECT_EQ(call.folder, archive.Path());
  EXPECT_EQ(call.fileName, "ROVER.18O");
  EXPECT_EQ(call.filterIndex, 1);  // "RINEX file"
  EXPECT_TRUE(script_.Boxes().empty()) << LastBox();
}

TEST_F(Dialogs, RunRefusesIncompleteOrUnsafeInput) {
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "Please select working path.");
  MakeWorkingFolder();
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "Please select the base data.");
  script_.ChooseNext(work_.Write("base.19O", "x"));
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  // A second pick opens at the first one, the folder and the name apart.
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  EXPECT_EQ(script_.Pickers().back().folder, work_.Path());
  EXPECT_EQ(script_.Pickers().back().fileName, "base.19O");
  // A RINEX rover needs a navigation file beside it.
  script_.ChooseNext(work_.Write("x.19o", fixture::kObservationLine));
  Click(CPhototaggerDlg::IDC_SELECT_ROVER);
  EXPECT_EQ(LastBox(), "Can't ppk because no *.*n/.*.*g/*.*c file!");
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "Please select the rover data.");
  work_.Write("x.19g", fixture::kGlonassNavigationLine);
  script_.ChooseNext(work_ / "x.19o");
  Click(CPhototaggerDlg::IDC_SELECT_ROVER);

  static_cast<wxCheckBox*>(dialog_->FindWindow(CPhototaggerDlg::IDC_USE_BASE_POSITION))
      ->SetValue(true);
  static_cast<wxRadioButton*>(dialog_->FindWindow(CPhototaggerDlg::IDC_FORM_DMS))->SetValue(true);
  Type(CPhototaggerDlg::IDC_BASE_LAT, "22,30");
  Type(CPhototaggerDlg::IDC_BASE_LON, "113,15,0");
  Type(CPhototaggerDlg::IDC_BASE_HEIGHT, "");
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "Please input the lat/lon/height value");
  Type(CPhototaggerDlg::IDC_BASE_HEIGHT, "50");
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "The lat value must be XXX,XX,XX");
  EXPECT_EQ(script_.DialogsRun(), 0);

  script_.ChooseNext(work_.Write("a\"b.dat", "x"));
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox().rfind("The path must not hold a double quote", 0), 0u) << LastBox();

  // What the edit shows is what RUN takes, checked as a pick is.
  Type(CPhototaggerDlg::IDC_BASE_FILE, work_.File("typed.dat"));
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(), "Cannot read the file " + work_.File("typed.dat"));
  work_.Write("typed.dat", "b");
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(dialog_->Session().BaseFile(), work_.File("typed.dat"));
}

// Through clicks: a RUN or a Geotag that a check refuses asks nothing and leaves the listed
// marks and the earlier geotag copies as they were.
TEST_F(Dialogs, ARefusedRunOrGeotagEmptiesAndDeletesNothing) {
  MakeWorkingFolder();
  script_.ChooseNext(work_.Write("base.dat", "b"));
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  script_.ChooseNext(work_.Write("rover.dat", "r"));
  Click(CPhototaggerDlg::IDC_SELECT_ROVER);
  fs::create_directory(work_ / "geotag");
  work_.Write("geotag/IMG_0.jpg", "earlier");
  dialog_->Show();
  RealInput input;
  ASSERT_TRUE(input.Click(dialog_->FindWindow(CPhototaggerDlg::IDC_USE_BASE_POSITION)));
  ASSERT_TRUE(input.Click(dialog_->FindWindow(CPhototaggerDlg::IDC_FORM_DMS)));
  ASSERT_TRUE(Pump([&] {
    return static_cast<wxCheckBox*>(dialog_->FindWindow(CPhototaggerDlg::IDC_USE_BASE_POSITION))
        ->GetValue();
  }));
  Type(CPhototaggerDlg::IDC_BASE_LAT, "22,30");
  Type(CPhototaggerDlg::IDC_BASE_LON, "113,15,0");
  Type(CPhototaggerDlg::IDC_BASE_HEIGHT, "50");
  const auto asked = [&](const std::string& start) {
    for (const auto& box : script_.Boxes())
      if (box.text.rfind(start, 0) == 0) return true;
    return false;
  };

  ASSERT_TRUE(input.Click(dialog_->FindWindow(CPhototaggerDlg::IDC_RUN)));
  ASSERT_TRUE(Pump([&] { return LastBox() == "The lat value must be XXX,XX,XX"; })) << LastBox();
  EXPECT_FALSE(asked("The ppk results exist."));
  EXPECT_EQ(List(CPhototaggerDlg::IDC_MARKS)->GetItemCount(), 3);

  // Two pictures ticked for three marks.
  ASSERT_TRUE(input.ClickRowCheckBox(*List(CPhototaggerDlg::IDC_PICTURES), 0));
  ASSERT_TRUE(Pump([&] { return !List(CPhototaggerDlg::IDC_PICTURES)->IsItemChecked(0); }));
  ASSERT_TRUE(input.Click(dialog_->FindWindow(CPhototaggerDlg::IDC_GEOTAG)));
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Picture quantity does not match", 0) == 0; }))
      << LastBox();
  EXPECT_FALSE(asked("Click (Y) to overwrite"));
  EXPECT_EQ(work_.Read("geotag/IMG_0.jpg"), "earlier");
  EXPECT_FALSE(dialog_->GeotagRunning());
}

// RUN through the progress dialog with stand-in programs of the suite's folder: the chain's
// marks are listed and tagging follows.
TEST_F(Dialogs, RunPostProcessesListsTheMarksAndTags) {
  MakeWorkingFolder();
  const std::string results = work_.Read("workingtemp/result.ppk");
  const auto stub = [&](const std::string& name, const std::string& body) {
    const std::string path = programs_.Write(name, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
  };
  stub("obsmill", fixture::WriteIntoSecondArgument({{"st.18o", fixture::kObservationLine},
                                                    {"st.18n", fixture::kGpsNavigationLine}}));
  stub("rtklib2.4.3", "printf 'solving\\rProgram finished\\r'\n");
  programs_.Write("result.ppk", results);
  stub("epochfit", "cp " + programs_.File("result.ppk") + " \"$(dirname \"$1\")/result.ppk\"\n");
  script_.ChooseNext(work_.Write("base.dat", "b"));
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  script_.ChooseNext(work_.Write("rover.dat", "r"));
  Click(CPhototaggerDlg::IDC_SELECT_ROVER);

  script_.AnswerNextBox(platform::IDYES);  // overwrite the earlier results
  script_.FinishNextDialog(wxID_OK, [](wxDialog& progress) {
    // The chain ends the dialog itself; Escape does not.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    progress.GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(Pump([&] { return progress.GetReturnCode() != 0; }));
    EXPECT_EQ(progress.GetReturnCode(), wxID_OK);
  });
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(script_.DialogsRun(), 1);
  EXPECT_EQ(List(CPhototaggerDlg::IDC_MARKS)->GetItemCount(), 3);
  ASSERT_TRUE(WaitForTagging());
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Finished!", 0) == 0; })) << LastBox();
  EXPECT_TRUE(fs::exists(work_ / "geotag/IMG_2.jpg"));
}

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/phototagger/" + name;
}

// The whole workflow through the dialog with the suite's own programs on the real base and
// rover pair: a picture the tool cannot read beside the good ones, a RUN cancelled in the
// post-processor, then a whole RUN whose plot file the plotter can date and whose tagging ends.
TEST_F(Dialogs, TheRealPairThroughTheDialogWithABadPictureAndACancelledRun) {
  for (const char* program : {"obsmill", "rtklib2.4.3", "epochfit"})
    fs::create_symlink(std::string(ZELMOR_BIN_DIR) + "/" + program, programs_ / program);
  dialog_->Destroy();
  dialog_ = new CPhototaggerDlg(nullptr, programs_.Path());

  const std::string roverBytes = ReadFile(Fixture("gavlab_test2_rcvr2.dat"));
  const auto frames = fixture::FrameTimes(roverBytes);
  ASSERT_GT(frames.size(), 100u);
  const uint16_t week = frames[frames.size() / 2].week;
  const double middle = frames[frames.size() / 2].milliseconds / 1000.0;
  const std::string rover = work_.Write(
      "rover.dat", fixture::WithEventMarks(roverBytes, week, {middle + 0.3, middle + 10.6}));
  const std::string base = work_.Write("base.dat", ReadFile(Fixture("gavlab_test2_rcvr1.dat")));
  const std::string picture = ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg"));
  std::string bad;  // 100 bytes of no picture format
  for (int k = 1; k <= 100; ++k) bad.push_back(static_cast<char>(k));
  work_.Write("bad.jpg", bad);
  for (int k = 0; k < 2; ++k) work_.Write("IMG_" + std::to_string(k) + ".jpg", picture);

  script_.ChooseNext(work_.Path());
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  EXPECT_EQ(LastBox(),
            "These files could not be read and are not listed:\nbad.jpg (File format error)");
  EXPECT_EQ(List(CPhototaggerDlg::IDC_PICTURES)->GetItemCount(), 2);
  script_.ChooseNext(base);
  Click(CPhototaggerDlg::IDC_SELECT_BASE);
  script_.ChooseNext(rover);
  Click(CPhototaggerDlg::IDC_SELECT_ROVER);

  script_.FinishNextDialog(wxID_CANCEL, [](wxDialog& dialog) {
    auto& progress = static_cast<CProDlg&>(dialog);
    // In the post-processor: its start, or already its first line.
    ASSERT_TRUE(Pump([&] {
      const std::string label = progress.Label();
      return label == "Begin Rtklib convert" || label.rfind("Processing ", 0) == 0;
    })) << progress.Label();
    wxWindow* cancel = progress.FindWindow(CProDlg::IDC_STOP);
    wxCommandEvent click(wxEVT_BUTTON, CProDlg::IDC_STOP);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(Pump([&] { return progress.GetReturnCode() == wxID_CANCEL; }));
  });
  Click(CPhototaggerDlg::IDC_RUN);
  EXPECT_EQ(LastBox(),
            "RUN was cancelled. Done before: the base converted to RINEX, the rover converted to "
            "RINEX. The recordings and the pictures are unchanged.");
  EXPECT_EQ(List(CPhototaggerDlg::IDC_MARKS)->GetItemCount(), 0);
  EXPECT_EQ(ReadFile(base), ReadFile(Fixture("gavlab_test2_rcvr1.dat")));

  script_.FinishNextDialog(wxID_OK, [](wxDialog& progress) {
    EXPECT_TRUE(Pump([&] { return progress.GetReturnCode() != 0; }, std::chrono::minutes(3)));
    EXPECT_EQ(progress.GetReturnCode(), wxID_OK);
  });
  script_.FinishNextDialog(wxID_OK);  // the pictures' times are not the marks'
  Click(CPhototaggerDlg::IDC_RUN);
  ASSERT_EQ(List(CPhototaggerDlg::IDC_MARKS)->GetItemCount(), 2);
  const std::string track = work_.Read("workingtemp/result.nmea");
  EXPECT_NE(track.find("\r\n$GPRMC,"), std::string::npos);
  EXPECT_NE(track.find("\r\n$GPGGA,"), std::string::npos);
  ASSERT_TRUE(WaitForTagging());
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Finished!", 0) == 0; })) << LastBox();
  EXPECT_TRUE(fs::exists(work_ / "geotag/IMG_1.jpg"));
  EXPECT_EQ(work_.Read("IMG_1.jpg"), picture);
}

// Real pictures of one afternoon, the middle one cut short in its header: it is listed unticked
// with the tool's reason and takes no mark, so with its own mark unticked each good picture is
// tagged with its own mark, not with the next picture's.
TEST_F(Dialogs, APictureCutShortInItsHeaderTakesNoMark) {
  const std::string tool = FindExiftool("/nonexistent");
  const std::string picture = ReadFile(Fixture("exifpy_gps_DSCN0010.jpg"));  // 16:28:39
  work_.Write("DSCN0010.jpg", picture);
  work_.Write("DSCN0012.jpg", picture.substr(0, 3000));  // cut inside its Exif section
  const std::string later =
      work_.Write("DSCN0021.jpg", ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg")));
  ASSERT_EQ(platform::RunAndCapture(
                {tool, "-q", "-overwrite_original", "-DateTimeOriginal=2008:10:22 16:38:20", later})
                .exitCode,
            0);
  // The marks at the three capture times, 16:29:49 for the cut picture; each its own latitude.
  std::string marks;
  const double times[] = {16 * 3600 + 28 * 60 + 39, 16 * 3600 + 29 * 60 + 49,
                          16 * 3600 + 38 * 60 + 20};
  for (int k = 0; k < 3; ++k) {
    const auto gps = CalendarToGpsTime(22, 0, 0, times[k] + 18, 2008, 10);
    ASSERT_TRUE(gps);
    marks += MarkRecords(gps->week, gps->seconds, "NARROW_INT", 22.0 + k);
  }
  fs::create_directory(work_ / "workingtemp");
  work_.Write("workingtemp/result.ppk", marks);
  script_.ChooseNext(work_.Path());
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);

  wxListCtrl* pictures = List(CPhototaggerDlg::IDC_PICTURES);
  ASSERT_EQ(pictures->GetItemCount(), 3);
  EXPECT_EQ(pictures->GetItemText(0, 0), "DSCN0010.jpg");
  EXPECT_EQ(pictures->GetItemText(1, 0), "DSCN0021.jpg");
  EXPECT_EQ(pictures->GetItemText(2, 0), "DSCN0012.jpg");
  EXPECT_EQ(pictures->GetItemText(2, 3), "JPEG format error");
  EXPECT_TRUE(pictures->IsItemChecked(0) && pictures->IsItemChecked(1));
  EXPECT_FALSE(pictures->IsItemChecked(2));
  // Ticked by a click on its box, it takes the tick back: it never pairs.
  dialog_->Show();
  RealInput input;
  // A good one first, so a click is known to reach the boxes; then the cut one, then the good one
  // again, whose tick comes after the cut one's click was handled.
  ASSERT_TRUE(input.ClickRowCheckBox(*pictures, 1));
  ASSERT_TRUE(Pump([&] { return !pictures->IsItemChecked(1); }));
  ASSERT_TRUE(input.ClickRowCheckBox(*pictures, 2));
  ASSERT_TRUE(input.ClickRowCheckBox(*pictures, 1));
  ASSERT_TRUE(Pump([&] { return pictures->IsItemChecked(1); }));
  EXPECT_FALSE(pictures->IsItemChecked(2));

  // The cut picture's mark left out, two pictures pair with two marks.
  List(CPhototaggerDlg::IDC_MARKS)->CheckItem(1, false);
  Click(CPhototaggerDlg::IDC_GEOTAG);
  ASSERT_TRUE(WaitForTagging());
  ASSERT_TRUE(Pump([&] { return LastBox().rfind("Finished!", 0) == 0; })) << LastBox();
  wxListCtrl* results = dialog_->ResultDialog()->List();
  ASSERT_TRUE(
      Pump([&] { return results->GetItemCount() == 2 && results->GetItemText(1, 1) != ""; }));
  EXPECT_EQ(results->GetItemText(0, 0), "DSCN0010.jpg");
  EXPECT_EQ(results->GetItemText(0, 1), "N22.00000000");
  EXPECT_EQ(results->GetItemText(1, 0), "DSCN0021.jpg");
  EXPECT_EQ(results->GetItemText(1, 1), "N24.00000000");
  EXPECT_FALSE(fs::exists(work_ / "geotag/DSCN0012.jpg"));
}

// A value read straight from the page, once the bridge's calls have all come back.
std::string Evaluate(CWeb* map, const std::string& script) {
  if (!Pump([&] { return map->Idle(); })) return "<busy>";
  wxString out;
  if (!map->View() || !map->View()->RunScript(wxString::FromUTF8(script), &out)) return "<failed>";
  return out.utf8_string();
}

#define REQUIRE_MAP(map)                                        \
  if (!(map)->View() || !Pump([&] { return (map)->Loaded(); })) \
  GTEST_SKIP() << "the web engine did not load the map"

TEST_F(Dialogs, SelectingATaggedPictureShowsItOnTheMap) {
  MakeWorkingFolder();
  REQUIRE_MAP(dialog_->Map());
  Click(CPhototaggerDlg::IDC_GEOTAG);
  ASSERT_TRUE(WaitForTagging());
  List(CPhototaggerDlg::IDC_PICTURES)
      ->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(static_cast<wxStaticText*>(dialog_->FindWindow(CPhototaggerDlg::IDC_PICTURE_NUMBER))
                ->GetLabel(),
            "PIC2");
  EXPECT_EQ(
      static_cast<wxStaticText*>(dialog_->FindWindow(CPhototaggerDlg::IDC_TAGGED_LAT))->GetLabel(),
      "N22.50833333");
  // Mode 0 with the region: this position lies in China, so the page gets the shifted one.
  ASSERT_TRUE(Pump([&] {
    return Evaluate(dialog_->Map(), "JSON.stringify(MapPage.state().picture)") != "null";
  }));
  const std::string picture = Evaluate(dialog_->Map(), "JSON.stringify(MapPage.state().picture)");
  EXPECT_EQ(picture.rfind("{\"lng\":113.25", 0), 0u) << picture;
  EXPECT_EQ(picture.find("\"lat\":22.5083333"), std::string::npos) << picture;

  // A picture without a tagged copy clears the point.
  fs::remove(work_ / "geotag/IMG_0.jpg");
  List(CPhototaggerDlg::IDC_PICTURES)
      ->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(
      static_cast<wxStaticText*>(dialog_->FindWindow(CPhototaggerDlg::IDC_TAGGED_LAT))->GetLabel(),
      "Not JPG/No Tag");
  EXPECT_TRUE(Pump([&] {
    return Evaluate(dialog_->Map(), "JSON.stringify(MapPage.state().picture)") == "null";
  }));

  // A copy whose latitude tag holds no angle (30 minutes 60 seconds) names it, on the label and
  // in a message, and is not shown on the equator.
  fixture::JpegSpec broken;
  broken.latitude = {{{22, 1}, {30, 1}, {60, 1}}};
  fixture::WriteFile(work_ / "geotag/IMG_2.jpg", fixture::BuildJpeg(broken));
  List(CPhototaggerDlg::IDC_PICTURES)
      ->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(
      static_cast<wxStaticText*>(dialog_->FindWindow(CPhototaggerDlg::IDC_TAGGED_LAT))->GetLabel(),
      "GPSLatitude unreadable");
  EXPECT_EQ(LastBox(), "The tagged picture's latitude cannot be read: GPSLatitude unreadable");
  EXPECT_TRUE(Pump([&] {
    return Evaluate(dialog_->Map(), "JSON.stringify(MapPage.state().picture)") == "null";
  }));
}

// The trajectory map needs no plotter: with none on the path or beside the program it opens all
// the same and draws the track, once the missing plotter is said; with one, the plotter gets the
// track file and the map opens too.
TEST_F(Dialogs, ViewPlotDrawsTheTrackWithOrWithoutThePlotter) {
  MakeWorkingFolder();
  Click(CPhototaggerDlg::IDC_VIEW_PLOT);
  EXPECT_EQ(LastBox(),
            "Files(" + work_.File("workingtemp/result.nmea") + ") for Interpolation is not found");
  EXPECT_EQ(script_.DialogsRun(), 0);

  // The track's sentences with their checksums, as Epochfit copies them.
  std::string ppk =
      "$GPGGA,000000.00,2230.0000,N,11315.0000,E,4,10,1.0,50.0,M,0.0,M,1.0,0000*47\r\n"
      "$GPGGA,000001.00,2230.0100,N,11315.0000,E,4,10,1.0,50.0,M,0.0,M,1.0,0000*47\r\n" +
      work_.Read("workingtemp/result.ppk");
  work_.Write("workingtemp/result.ppk", ppk);
  work_.Write("workingtemp/result.nmea", "$GPGGA\r\n");
  const auto drawsTheTrack = [&](wxDialog& dialog) {
    auto& trajectory = static_cast<CTrajectroyDialog&>(dialog);
    if (!trajectory.Map()->View() || !Pump([&] { return trajectory.Map()->Loaded(); })) return;
    ASSERT_TRUE(Pump([&] { return trajectory.WorkerEnded() && trajectory.CallsMade() == 9; }))
        << trajectory.CallsMade();
    EXPECT_EQ(Evaluate(trajectory.Map(), "String(MapPage.state().dots.length)"),
              "4");  // the first point only centres the map
    EXPECT_EQ(Evaluate(trajectory.Map(), "JSON.stringify(MapPage.state().marks.map(m => m.label))"),
              R"(["PIC1","PIC2","PIC3"])");
  };

  // Whatever plotter the machine has: this click's PATH holds none.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", programs_.Path().c_str(), 1);
  script_.FinishNextDialog(wxID_OK, drawsTheTrack);
  Click(CPhototaggerDlg::IDC_VIEW_PLOT);
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(LastBox(), "rtkplot not found!");
  EXPECT_EQ(script_.DialogsRun(), 1);

  const std::string plotter =
      programs_.Write("rtkplot", "#!/bin/sh\necho \"$1\" > " + programs_.File("plotted") + "\n");
  fs::permissions(plotter, fs::perms::owner_all);
  const size_t boxes = script_.Boxes().size();
  script_.FinishNextDialog(wxID_OK, drawsTheTrack);
  Click(CPhototaggerDlg::IDC_VIEW_PLOT);
  EXPECT_EQ(script_.DialogsRun(), 2);
  EXPECT_EQ(script_.Boxes().size(), boxes);
  EXPECT_TRUE(Pump([&] { return fs::exists(programs_ / "plotted"); }));
  EXPECT_EQ(ReadFile(programs_ / "plotted"), work_.File("workingtemp/result.nmea") + "\n");
}

// Real keys: Enter in an edit never ends the program, and in a path edit it opens its picker.
TEST_F(Dialogs, EnterOpensAPickerAndNeverClosesTheProgram) {
  bool closed = false;
  dialog_->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
    closed = true;
    event.Veto();
  });
  dialog_->Show();
  wxUIActionSimulator keys;
  for (int id : {CPhototaggerDlg::IDC_HEIGHT_OFFSET, CPhototaggerDlg::IDC_BASE_LAT,
                 CPhototaggerDlg::IDC_WORK_DIR}) {
    wxWindow* edit = dialog_->FindWindow(id);
    edit->SetFocus();
    if (!Pump([&] { return wxWindow::FindFocus() == edit; }))
      GTEST_SKIP() << "no keyboard focus on this display";
    keys.Char(WXK_RETURN);
  }
  // The keys arrive in order: once the last one has opened its picker, the others were handled.
  ASSERT_TRUE(Pump([&] { return script_.Pickers().size() == 1; }));
  EXPECT_EQ(script_.Pickers()[0].kind, platform::PickerKind::Folder);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(dialog_->IsShown());
  EXPECT_EQ(dialog_->GetReturnCode(), 0);
}

TEST_F(Dialogs, ResultDialogAsksBeforeInterruptingAnUnfinishedRun) {
  std::atomic<int> abort{0};
  CGEOTaggedList result(nullptr, abort);
  result.StartRun("/w/geotag");
  script_.AnswerNextBox(platform::IDNO);
  result.Close();
  EXPECT_EQ(LastBox(), "Click (Y) to interrupt.");
  EXPECT_TRUE(result.IsShown());
  EXPECT_EQ(abort, 0);
  script_.AnswerNextBox(platform::IDYES);
  result.Close();
  EXPECT_EQ(abort, 1);
  EXPECT_FALSE(result.IsShown());
}

// The static texts of a window, shown ones only, whose text is wider than the text itself is.
std::vector<std::string> CutTexts(wxWindow& window) {
  std::vector<std::string> cut;
  for (wxWindow* child : window.GetChildren()) {
    for (const std::string& inner : CutTexts(*child)) cut.push_back(inner);
    auto* text = dynamic_cast<wxStaticText*>(child);
    if (!text || !text->IsShownOnScreen()) continue;
    const wxArrayString lines = wxSplit(text->GetLabel(), '\n', 0);
    for (const wxString& line : lines) {
      if (text->GetTextExtent(line).GetWidth() > text->GetClientSize().GetWidth())
        cut.push_back(line.utf8_string());
    }
  }
  return cut;
}

// Texts set after the layout are laid out again: no value or instruction is cut.
TEST_F(Dialogs, NoStaticTextIsNarrowerThanItsText) {
  for (int k = 0; k < 2; ++k)
    work_.Write("IMG_" + std::to_string(k) + ".jpg", ReadFile(Fixture("exifpy_gps_DSCN0010.jpg")));
  script_.ChooseNext(work_.Path());
  Click(CPhototaggerDlg::IDC_SELECT_WORK_DIR);
  dialog_->Show();
  List(CPhototaggerDlg::IDC_PICTURES)
      ->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(Pump([&] {
    return static_cast<wxStaticText*>(dialog_->FindWindow(CPhototaggerDlg::IDC_ORIGINAL_LAT))
        ->GetLabel()
        .StartsWith("N43");
  }));
  Pump([] { return false; }, std::chrono::milliseconds(200));  // let the layout settle
  EXPECT_EQ(CutTexts(*dialog_), std::vector<std::string>{});

  const std::vector<IntervalWarning> warnings = {{"IMG_0.jpg--IMG_1.jpg", 4, 6.5f}};
  CWarningDiff warning(dialog_, warnings);  // it keeps the main dialog's tables by reference
  warning.Show();
  Pump([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(CutTexts(warning), std::vector<std::string>{});
}

TEST_F(Dialogs, PpkTxtSaysSoWhenTheDesktopCannotOpenTheTable) {
  std::atomic<int> abort{0};
  CGEOTaggedList result(nullptr, abort);
  result.SetWorkingFolder(work_.Path());
  const std::string opener = programs_.Write("xdg-open", "#!/bin/sh\nexit 3\n");
  fs::permissions(opener, fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (programs_.Path() + ":" + path).c_str(), 1);
  result.FindWindow(CGEOTaggedList::IDC_PPK_TXT)->Enable();
  wxCommandEvent click(wxEVT_BUTTON, CGEOTaggedList::IDC_PPK_TXT);
  result.GetEventHandler()->ProcessEvent(click);
  const bool said = Pump([&] { return !LastBox().empty(); });
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(said);
  EXPECT_EQ(LastBox(), "The desktop cannot open " + work_.File("geotag/ppk.txt") +
                           ": no program for it was found.");
}

// Through clicks and keys: RTK options changed and left with Cancel or Escape store nothing.
TEST_F(Dialogs, RtkOptionsLeftWithCancelOrEscapeStoreNothing) {
  const std::string winIni = platform::WinIniPath();
  const std::string before = fs::exists(winIni) ? ReadFile(winIni) : std::string();
  RealInput input;
  const std::function<void(wxDialog&)> leaves[] = {
      [&](wxDialog& options) { ASSERT_TRUE(input.Click(options.FindWindow(wxID_CANCEL))); },
      [&](wxDialog&) { ASSERT_TRUE(input.Key(WXK_ESCAPE)); },
  };
  for (const auto& leave : leaves) {
    script_.FinishNextDialog(wxID_CANCEL, [&](wxDialog& options) {
      options.Show();
      ASSERT_TRUE(RealInput::Focused(options));
      auto* gps = static_cast<wxCheckBox*>(options.FindWindow(CRTKOption::IDC_GPS));
      const bool ticked = gps->GetValue();
      ASSERT_TRUE(input.Click(gps));
      ASSERT_TRUE(Pump([&] { return gps->GetValue() != ticked; }));
      leave(options);
      ASSERT_TRUE(Pump([&] { return !options.IsShown(); }));
    });
    Click(CPhototaggerDlg::IDC_RTK_OPTION);
    EXPECT_EQ(fs::exists(winIni) ? ReadFile(winIni) : std::string(), before);
  }
  EXPECT_EQ(script_.DialogsRun(), 2);
}

// A stored option that is no number is named when the dialog opens and shows no choice.
TEST_F(Dialogs, RtkOptionsNameAStoredOptionThatIsNoNumber) {
  platform::WritePrivateProfileString("RTKOPT", "NAVSYS", "5abc", platform::WinIniPath());
  script_.FinishNextDialog(wxID_CANCEL, [](wxDialog& options) {
    EXPECT_FALSE(static_cast<wxCheckBox*>(options.FindWindow(CRTKOption::IDC_GPS))->GetValue());
  });
  Click(CPhototaggerDlg::IDC_RTK_OPTION);
  EXPECT_EQ(LastBox(), "These stored RTK options are no number and show no choice:\nNAVSYS=5abc");
}

TEST_F(Dialogs, RtkOptionsShowTheDefaultsAndStoreOnlyOnOk) {
  const std::string winIni = platform::WinIniPath();
  script_.FinishNextDialog(wxID_OK, [](wxDialog& options) {
    const auto checked = [&](int id) {
      return static_cast<wxCheckBox*>(options.FindWindow(id))->GetValue();
    };
    EXPECT_TRUE(checked(CRTKOption::IDC_GPS) && checked(CRTKOption::IDC_GLONASS) &&
                checked(CRTKOption::IDC_BDS));
    EXPECT_TRUE(static_cast<wxRadioButton*>(options.FindWindow(CRTKOption::IDC_L1L2))->GetValue());
    EXPECT_EQ(
        static_cast<wxChoice*>(options.FindWindow(CRTKOption::IDC_GPS_AR))->GetStringSelection(),
        "Fix-and-hold");
    EXPECT_EQ(
        static_cast<wxChoice*>(options.FindWindow(CRTKOption::IDC_BDS_AR))->GetStringSelection(),
        "On(AR Mode)");
    static_cast<wxCheckBox*>(options.FindWindow(CRTKOption::IDC_GLONASS))->SetValue(false);
    static_cast<wxChoice*>(options.FindWindow(CRTKOption::IDC_GLO_AR))->SetSelection(wxNOT_FOUND);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    options.GetEventHandler()->ProcessEvent(ok);
  });
  Click(CPhototaggerDlg::IDC_RTK_OPTION);
  EXPECT_EQ(platform::GetPrivateProfileString("RTKOPT", "NAVSYS", "", 20, winIni), "33");
  EXPECT_EQ(platform::GetPrivateProfileString("RTKOPT", "NF", "", 20, winIni), "2");
  EXPECT_EQ(platform::GetPrivateProfileString("RTKOPT", "MODEAR", "", 20, winIni), "3");
  EXPECT_EQ(platform::GetPrivateProfileString("RTKOPT", "GLOMODEAR", "", 20, winIni), "-1");

  const std::string before = ReadFile(winIni);
  script_.FinishNextDialog(wxID_CANCEL, [](wxDialog& options) {
    static_cast<wxCheckBox*>(options.FindWindow(CRTKOption::IDC_GPS))->SetValue(false);
  });
  Click(CPhototaggerDlg::IDC_RTK_OPTION);
  EXPECT_EQ(ReadFile(winIni), before);
}

}  // namespace
