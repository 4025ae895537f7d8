// Epochfit's pickers, clicked as a person does: they open where the files are (the data folder's
// latest download, then the folder last used, then the field's own folder) and on the entry
// that shows them, and every one offers all files.

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "epochfit/CEpochfitDlg.h"
#include "platform/DialogScript.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tests/epochfit/GgaFixtureWriter.h"

namespace fs = std::filesystem;

namespace {

TEST(Pickers, OpenWhereTheFilesAreAndShowThem) {
  TempFolder data;
  ::setenv("ZELMOR_DATA", data.Path().c_str(), 1);
  // A download of today beside an older one, as Stationdesk leaves them.
  fs::create_directory(data / "20261217");
  fs::create_directory(data / "20261218");
  fs::last_write_time(data / "20261217",
                      fs::last_write_time(data / "20261218") - std::chrono::hours(24));
  const std::string download = data / "20261218";
  std::string gga;
  for (int k = 0; k <= 5; ++k) gga += fixture::GgaSentence({36000.0 + k, 22.5, 113.25, 50.0});
  const std::string track = data.Write("20261218/track.gga", gga);
  const std::string rover =
      data.Write("20261218/rover.obs",
                 ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/georinex_14601736.18o"));

  platform::DialogScript script;
  CEpochfitDlg dialog(nullptr);
  dialog.Show();
  ASSERT_TRUE(RealInput::Shown(dialog));
  RealInput input;
  const auto click = [&](int id, const std::string& answer) {
    const std::size_t before = script.Pickers().size();
    script.ChooseNext(answer);
    EXPECT_TRUE(input.Click(dialog.FindWindow(id)));
    EXPECT_TRUE(Pump([&] { return script.Pickers().size() > before; })) << id;
    return script.Pickers().empty() ? platform::PickerCall{} : script.Pickers().back();
  };
  const auto shown = [&](int id) {
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue().utf8_string();
  };

  // Nothing chosen yet: the latest download, on the entry that shows its track.
  platform::PickerCall call = click(CEpochfitDlg::IDC_GGA_OPEN, track);
  EXPECT_EQ(call.folder, download);
  EXPECT_EQ(call.filterIndex, 0);
  EXPECT_NE(call.wildcard.find("*.gga"), std::string::npos);
  ASSERT_TRUE(Pump([&] { return shown(CEpochfitDlg::IDC_GGA_FILE) == track; }));

  // The RINEX picker shows a converter's name and offers every file.
  call = click(CEpochfitDlg::IDC_RINEX_OPEN, rover);
  EXPECT_EQ(call.folder, download);
  EXPECT_EQ(call.filterIndex, 0);
  EXPECT_NE(call.wildcard.find("*.obs"), std::string::npos);
  EXPECT_NE(call.wildcard.find("ALL Files(*.*)|*.*"), std::string::npos);
  ASSERT_TRUE(Pump([&] { return shown(CEpochfitDlg::IDC_RINEX_FILE) == rover; }));

  // A field that holds a path opens at it; the output beside the inputs.
  call = click(CEpochfitDlg::IDC_RINEX_OPEN, "");
  EXPECT_EQ(call.folder, download);
  EXPECT_EQ(call.fileName, "rover.obs");
  TempFolder elsewhere;
  call = click(CEpochfitDlg::IDC_GGA_OPEN, elsewhere.Write("other.nmea", gga));
  call = click(CEpochfitDlg::IDC_SAVE_AS, "");
  EXPECT_EQ(call.folder, elsewhere.Path());  // the folder last used
  call = click(CEpochfitDlg::IDC_RINEX_OPEN, "");
  EXPECT_EQ(call.folder, download);
}

}  // namespace
