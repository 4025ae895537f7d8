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

#include <algorithm>
#include <chrono>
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
#include "tests/common/PartialFiles.h"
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
constexpr int kRefreshButton = 1123;

class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.File("receiver"));
    std::string recording = ReadFile(std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat");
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
  // The start of a real NMEA log served as a receiver file of that name; its bytes.
  std::string ServeNmea(const std::string& name) {
    const std::string nmea =
        ReadFile(std::string(ZELMOR_FIXTURES) + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log")
            .substr(0, 2048);
    folder.Write("receiver/" + name, nmea);
    return nmea;
  }
  CEditListCtrl& List() { return *Window().List(); }
  bool Editing() {
    CEditListCtrl& list = List();
    return list.Editor() && list.Editor()->IsShown() && RealInput::HasFocus(list.Editor());
  }
  // The Station ID cell clicked and the text typed into its editor, as a person does; the key
  // that ends the edit is the caller's.
  void TypeIntoStationId(const std::string& text, const std::string& name = kReceiverName) {
    ASSERT_TRUE(input.ClickCell(List(), RowIndex(name), 5));
    ASSERT_TRUE(Pump([&] { return Editing(); }));
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(input.Type(text));
    ASSERT_TRUE(Pump([&] {
      return List().Editor()->GetValue().length() >= text.size() ||
             List().Editor()->GetValue().length() == kStationIdLimit;
    })) << List().Editor()->GetValue();
  }
  std::vector<std::string> SentStationIds() {
    std::vector<std::string> sent;
    for (const std::string& command : sim.ReceivedCommands())
      if (command.starts_with("filestxid ")) sent.push_back(command);
    return sent;
  }
  // The file ticked and downloaded whole, then converted; true when its row ended.
  bool DownloadWhole(const std::string& name = kReceiverName) {
    files->SetOptions(simulator::DownloadProtocolHandler::Options());
    if (!input.ClickRowCheckBox(List(), RowIndex(name)) ||
        !Pump([&] { return Row(name)->checked; }))
      return false;
    if (!input.Click(In(Window(), kDownloadButton))) return false;
    return Pump([&] {
      return Row(name)->status == "OK" || Row(name)->status.starts_with(kConvertFailedStatus);
    });
  }
  std::vector<std::string> RinexNames() {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(Downloads() + "/RINEX/0115rcv1", missing))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
  ASSERT_TRUE(Pump([&] { return BytesHeldFor(Local()) == kStopAt; }));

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
  ASSERT_TRUE(Pump([&] {
    return Row()->status == "OK" || Row()->status.starts_with(kConvertFailedStatus);
  })) << Row()->status;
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
  const std::string nmea = ServeNmea(kNmea);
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

// A receiver that lists the file without an id (another receiver on the port, or the id cleared
// elsewhere): the id of the earlier listing is gone, so the conversion marks the file with none,
// and typing the old id again sends it to this receiver. The listing's minutes have two digits.
TEST_F(RealInputTest, EachListingsStationIdsReplaceTheKeptOnes) {
  files->SetStationId(kReceiverName, "old1");
  // 2013-01-18 23:01 UTC.
  fs::last_write_time(folder.File("receiver/" + std::string(kReceiverName)),
                      std::chrono::file_clock::from_sys(
                          std::chrono::sys_seconds{std::chrono::seconds{1358550060}}));
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Pump([&] { return Row()->stationId == "old1"; })) << Row()->stationId;
  EXPECT_EQ(Row()->utcTime, "20130118 23:01");
  EXPECT_EQ(List().Text(RowIndex(), 1), "20130118 23:01");

  files->SetStationId(kReceiverName, "");
  const size_t listingsBefore = sim.ReceivedCommands().size();
  ASSERT_TRUE(input.Click(In(Window(), kRefreshButton)));
  ASSERT_TRUE(Pump([&] {
    std::vector<std::string> commands = sim.ReceivedCommands();
    return commands.size() > listingsBefore && commands.back() == "readfilelist" && Row();
  }));
  EXPECT_EQ(Row()->stationId, kClickToEdit);

  ASSERT_TRUE(DownloadWhole());
  EXPECT_EQ(Row()->status, "OK");
  std::vector<std::string> names = RinexNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_EQ(name.find("old1"), std::string::npos) << name;

  TypeIntoStationId("old1");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return files->StationIds()[kReceiverName] == "old1"; }));
  EXPECT_EQ(SentStationIds(), (std::vector<std::string>{"filestxid 0115rcv1.dat old1"}));
  EXPECT_EQ(Row()->stationId, "old1");
}

// Escape abandons the edit: nothing goes to the receiver, the cell keeps its text and the window
// stays. A long id stops at what the output names carry.
TEST_F(RealInputTest, EscapeDropsAStationIdEditAndTheEditorTakesNoMoreThanItsLimit) {
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  TypeIntoStationId("esc1");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return !List().Editor()->IsShown(); }));
  wxTheApp->ProcessIdle();
  EXPECT_EQ(List().Text(RowIndex(), 5), kClickToEdit);
  EXPECT_TRUE(Window().IsShown());

  // The next edit, ended with Tab, is the only one sent.
  TypeIntoStationId(std::string(150, 'a'));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.Key(WXK_TAB));
  ASSERT_TRUE(Pump([&] { return !SentStationIds().empty(); }));
  // Every key typed came before the Tab: the editor took the first 100.
  EXPECT_EQ(List().Editor()->GetValue().length(), kStationIdLimit);
  EXPECT_EQ(SentStationIds(), (std::vector<std::string>{"filestxid 0115rcv1.dat " +
                                                        std::string(kStationIdLimit, 'a')}));
  EXPECT_EQ(Row()->stationId, std::string(kStationIdLimit, 'a'));
  EXPECT_TRUE(script.Boxes().empty());
}

// A recording Obsmill cannot convert: the row says why in Obsmill's words, whole in its column.
TEST_F(RealInputTest, AFailedConversionShowsObsmillsReasonInTheRow) {
  constexpr const char* kText = "0117text.dat";
  const std::string text = ServeNmea(kText);
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Pump([&] { return Row(kText); }));
  ASSERT_TRUE(DownloadWhole(kText));
  EXPECT_EQ(ReadFile(Downloads() + "/" + kText), text);
  const std::string& status = Row(kText)->status;
  EXPECT_EQ(status,
            std::string(kConvertFailedStatus) + ": No observation epoch with a known GPS week.");
  EXPECT_EQ(List().Text(RowIndex(kText), 4), status);
  // The reason widens its column only as far as the list has room (its tool tip shows it whole).
  int columns = 0;
  for (int column = 0; column < List().GetColumnCount(); ++column)
    columns += List().GetColumnWidth(column);
  EXPECT_LE(columns, List().GetClientSize().GetWidth());
  EXPECT_TRUE(script.Boxes().empty());
}

// A file already whole on the PC, downloaded again and stopped: the whole copy stays as it was,
// and the bytes of the new download are kept beside it as its partial file.
TEST_F(RealInputTest, StoppingADownloadAgainKeepsTheCompleteCopy) {
  fs::create_directories(Downloads());
  folder.Write("download/" + std::string(kReceiverName), original);
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(input.ClickRowCheckBox(List(), RowIndex()));
  ASSERT_TRUE(Pump([&] { return Row()->checked; }));
  ASSERT_TRUE(input.Click(In(Window(), kDownloadButton)));
  ASSERT_TRUE(Pump([&] { return BytesHeldFor(Local()) == kStopAt; }));
  EXPECT_EQ(ReadFile(Local()), original);
  ASSERT_TRUE(input.Click(In(Window(), kStopButton)));
  ASSERT_TRUE(Pump([&] { return Row()->status == "FAILED"; })) << Row()->status;
  EXPECT_EQ(ReadFile(Local()), original);
  EXPECT_EQ(ReadFile(Local() + "." + std::to_string(kStopAt)), original.substr(0, kStopAt));
  EXPECT_EQ(PartialFilesOf(Local()).size(), 1u);
}

// The cable pulled after the switch to 921600: leaving cannot restore the receiver's rate, so it
// says so instead of asking a question whose Yes could not act.
TEST_F(RealInputTest, LeavingWithTheCableOutTellsThatTheRateStays) {
  BringUp();
  ASSERT_FALSE(HasFatalFailure());
  sim.CutLink();
  // The next command finds the link gone.
  ASSERT_TRUE(input.Click(In(Window(), kRefreshButton)));
  ASSERT_TRUE(Pump([&] { return !dialog->Links().LinkUp(); }));
  ASSERT_TRUE(RealInput::Focused(*dialog));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return ended; }))
      << script.Boxes().size() << " " << (script.Boxes().empty() ? "" : script.Boxes()[0].text)
      << " active " << dialog->IsActive() << " focus "
      << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text,
            "Baudrate has been changed from start (115200) and can not be restored now: "
            "Connection is not connected, please open serial!");
  EXPECT_EQ(script.Boxes()[0].type & 0xF, platform::MB_OK);
}
