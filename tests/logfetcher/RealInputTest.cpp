// Logfetcher used as a person uses it: clicks and keys through the X server on the virtual
// display, from Start to a file downloaded, stopped, continued and converted, against the
// receiver simulator on a pseudo-terminal.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "logfetcher/CLogfetcherDlg.h"
#include "platform/DialogScript.h"
#include "platform/Profile.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/CListEdit.h"
#include "stationdesk/core/download/CViewDownload.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tests/logfetcher/BaudSwitchingReceiver.h"
#include "tools/simulator/DownloadProtocolHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReceiverName = "0115rcv1.dat";
// Enough of a real recording for Obsmill to write epochs, small enough to go quickly.
constexpr size_t kFileSize = 131072;
constexpr uint64_t kStopAt = 49152;
constexpr int kDownloadButton = 1122;
constexpr int kStopButton = 1127;
constexpr int kViewButton = 1132;

class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.File("receiver"));
    std::string recording =
        ReadFile(std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat");
    original = recording.substr(0, kFileSize);
    folder.Write("receiver/" + std::string(kReceiverName), original);
    StartBaudSwitchingReceiver(sim, 115200, "COM1", receiver);
    if (HasFatalFailure()) return;
    simulator::DownloadProtocolHandler::Options options;
    options.stallAt = kStopAt;
    files = std::make_shared<simulator::DownloadProtocolHandler>(folder.File("receiver"), options);
    sim.AddHandler(files);
    sim.SetPacing(true);
    platform::WritePrivateProfileString("OPTIONS", "DL", Downloads(), folder.File("zelmor.ini"));
    dialog = std::make_unique<CLogfetcherDlg>(nullptr, folder.File("zelmor.ini"), ZELMOR_BIN_DIR);
    dialog->ShowAsProgram([this] { ended = true; });
  }

  void TearDown() override { dialog.reset(); }

  std::string Downloads() const { return folder.File("download"); }
  std::string Local() const { return Downloads() + "/" + kReceiverName; }
  CDownloadFile& Window() { return *dialog->DownloadWindow(); }
  wxWindow* In(wxWindow& window, int id) { return window.FindWindow(id); }

  // The port typed into its box, the fastest speed chosen with the keyboard, Start clicked; the
  // bring-up shows the download window with the receiver's files.
  void BringUp() {
    ASSERT_TRUE(RealInput::Shown(*dialog));
    auto* port = static_cast<wxComboBox*>(In(*dialog, IDC_DOWNLOAD_PORT));
    ASSERT_TRUE(input.ClickIntoField(port));
    ASSERT_TRUE(input.Key('A', wxMOD_CONTROL));
    ASSERT_TRUE(input.Type(sim.SlavePath()));
    ASSERT_TRUE(Pump([&] { return port->GetValue().utf8_string() == sim.SlavePath(); }))
        << port->GetValue();
    auto* speed = static_cast<wxChoice*>(In(*dialog, IDC_DOWNLOAD_SPEED));
    // The box opens its list at the chosen item; the keys move up to the first and take it.
    ASSERT_TRUE(input.Click(speed));
    for (int up = 0; up < kCurrentSpeedSelection; ++up) ASSERT_TRUE(input.Key(WXK_UP));
    ASSERT_TRUE(input.Key(WXK_RETURN));
    ASSERT_TRUE(Pump([&] { return speed->GetSelection() == 0; }));
    ASSERT_TRUE(input.Click(In(*dialog, IDC_DOWNLOAD_START)));
    ASSERT_TRUE(Pump([&] { return Window().IsShownOnScreen() && Row(); }));
    EXPECT_EQ(sim.Baud(), 921600);
  }

  const DownloadRow* Row(const std::string& name = kReceiverName) {
    for (const DownloadRow& row : Window().Controller().Rows())
      if (row.fileName == name) return &row;
    return nullptr;
  }
  long RowIndex(const std::string& name = kReceiverName) {
    const auto& rows = Window().Controller().Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].fileName == name) return static_cast<long>(i);
    return -1;
  }
  bool StatusIs(const std::string& status) {
    return Pump([&] { return Row() && Row()->status == status; });
  }
  uint64_t LocalSize(const std::string& path) {
    std::error_code missing;
    uint64_t size = fs::file_size(path, missing);
    return missing ? 0 : size;
  }

  TempFolder folder;
  platform::DialogScript script;
  simulator::ReceiverSimulator sim;
  std::shared_ptr<simulator::BaudSwitchHandler> receiver;
  std::shared_ptr<simulator::DownloadProtocolHandler> files;
  std::unique_ptr<CLogfetcherDlg> dialog;
  std::string original;
  bool ended = false;
  RealInput input;
};

}  // namespace

TEST_F(RealInputTest, DownloadsStopsContinuesAndConvertsThroughClicksAlone) {
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  // The station id typed into its cell goes to the receiver.
  ASSERT_TRUE(input.ClickCell(*Window().List(), RowIndex(), 5));
  ASSERT_TRUE(Pump(
      [&] { return Window().List()->Editor() && RealInput::HasFocus(Window().List()->Editor()); }));
  wxTheApp->ProcessIdle();
  ASSERT_TRUE(input.Type("base 01"));
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return files->StationIds()[kReceiverName] == "base-01"; }));
  EXPECT_EQ(Row()->stationId, "base-01");

  ASSERT_TRUE(input.ClickRowCheckBox(*Window().List(), RowIndex()));
  ASSERT_TRUE(Pump([&] { return Row()->checked; }));
  ASSERT_TRUE(input.Click(In(Window(), kDownloadButton)));
  ASSERT_TRUE(Pump([&] { return LocalSize(Local()) == kStopAt; }));

  // Stop: the bytes so far are kept under the name that says how many they are.
  ASSERT_TRUE(input.Click(In(Window(), kStopButton)));
  const std::string partial = Local() + "." + std::to_string(kStopAt);
  ASSERT_TRUE(Pump([&] { return fs::exists(partial); }));
  EXPECT_FALSE(fs::exists(Local()));
  ASSERT_TRUE(Pump([&] { return Row()->status != "Downloading..."; })) << Row()->status;
  EXPECT_TRUE(In(Window(), kDownloadButton)->IsEnabled());

  // View lists it; its box and "Continue Download" finish the file from where it stopped.
  simulator::DownloadProtocolHandler::Options whole;
  files->SetOptions(whole);
  bool continued = false;
  script.FinishNextDialog(wxID_OK, [&](wxDialog& view) {
    view.Show();
    auto* list = static_cast<wxListCtrl*>(view.FindWindow(CViewDownload::IDC_LIST));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0).utf8_string(), fs::path(partial).filename().string());
    ASSERT_TRUE(input.ClickRowCheckBox(*list, 0));
    ASSERT_TRUE(Pump([&] { return list->IsItemChecked(0); }));
    ASSERT_TRUE(input.Click(view.FindWindow(CViewDownload::IDC_CONTINUE)));
    continued = Pump([&] { return !view.IsShown(); });
  });
  ASSERT_TRUE(input.Click(In(Window(), kViewButton)));
  ASSERT_TRUE(Pump([&] { return script.DialogsRun() == 1; }));
  ASSERT_TRUE(continued);
  ASSERT_TRUE(Pump([&] { return files->DownloadCommands().size() == 2; }));
  EXPECT_EQ(files->DownloadCommands().back(),
            std::string("downloadfile ") + kReceiverName + " " + std::to_string(kStopAt));

  // The finished file is the receiver's, and Obsmill converts it.
  ASSERT_TRUE(Pump([&] { return Row()->status == "OK" || Row()->status == "RINEX Convert NG"; }))
      << Row()->status;
  EXPECT_EQ(Row()->status, "OK");
  EXPECT_EQ(ReadFile(Local()), original);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(Downloads() + "/RINEX/0115rcv1"));
  EXPECT_TRUE(script.Boxes().empty()) << script.Boxes().front().text;

  // Escape in the main dialog ends the program; the rate is left as it is.
  script.AnswerNextBox(platform::IDNO);
  ASSERT_TRUE(input.Click(In(*dialog, IDC_PROGRESS_INFO)));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return ended; }));
}

// The next cell clicked straight from the one being typed into: each id reaches the receiver for
// its own file, in order. A downloaded file that is not a .dat recording is kept as it came, and
// its row says that it has no RINEX instead of staying busy.
TEST_F(RealInputTest, StationIdsTypedCellAfterCellAndAFileWithoutRinexEndFree) {
  constexpr const char* kSecond = "0116rcv2.dat";
  constexpr const char* kNmea = "demo.log";
  folder.Write(std::string("receiver/") + kSecond, original.substr(0, 4096));
  const std::string nmea =
      ReadFile(std::string(ZELMOR_FIXTURES) + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log")
          .substr(0, 2048);
  folder.Write(std::string("receiver/") + kNmea, nmea);
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Pump([&] { return Row(kSecond) && Row(kNmea); }));
  CEditListCtrl& list = *Window().List();
  auto editing = [&] {
    return list.Editor() && list.Editor()->IsShown() && RealInput::HasFocus(list.Editor());
  };

  ASSERT_TRUE(input.ClickCell(list, RowIndex(), 5));
  ASSERT_TRUE(Pump(editing));
  wxTheApp->ProcessIdle();
  ASSERT_TRUE(input.Type("base 01"));
  ASSERT_TRUE(Pump([&] { return list.Editor()->GetValue() == "base 01"; }));
  ASSERT_TRUE(input.ClickCell(list, RowIndex(kSecond), 5));
  ASSERT_TRUE(Pump([&] { return editing() && list.Editor()->GetValue().empty(); }))
      << list.Editor()->GetValue();
  EXPECT_EQ(Row()->stationId, "base-01");
  wxTheApp->ProcessIdle();
  ASSERT_TRUE(input.Type("rover 2"));
  ASSERT_TRUE(Pump([&] { return list.Editor()->GetValue() == "rover 2"; }));
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return files->StationIds().size() == 2; }));
  std::vector<std::string> sent;
  for (const std::string& command : sim.ReceivedCommands())
    if (command.starts_with("filestxid ")) sent.push_back(command);
  EXPECT_EQ(sent, (std::vector<std::string>{std::string("filestxid ") + kReceiverName + " base-01",
                                            std::string("filestxid ") + kSecond + " rover-2"}));
  EXPECT_EQ(Row(kSecond)->stationId, "rover-2");

  ASSERT_TRUE(input.ClickRowCheckBox(list, RowIndex(kNmea)));
  ASSERT_TRUE(Pump([&] { return Row(kNmea)->checked; }));
  ASSERT_TRUE(input.Click(In(Window(), kDownloadButton)));
  ASSERT_TRUE(Pump([&] { return Row(kNmea)->status == kNotConvertedStatus; }))
      << Row(kNmea)->status;
  EXPECT_EQ(ReadFile(Downloads() + "/" + kNmea), nmea);
  EXPECT_FALSE(Row(kNmea)->checked);
  EXPECT_TRUE(In(Window(), kDownloadButton)->IsEnabled());
  EXPECT_FALSE(fs::exists(Downloads() + "/RINEX"));
  EXPECT_TRUE(script.Boxes().empty()) << script.Boxes().front().text;
}
