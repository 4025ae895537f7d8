// The download window, the partial-file view and the station-id editor under a virtual
// display, over a recorded link; message boxes and the modal view are answered by a script.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "platform/DialogScript.h"
#include "platform/ManualClock.h"
#include "platform/Profile.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/CListEdit.h"
#include "stationdesk/core/download/CViewDownload.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/TempFolder.h"

using namespace std::chrono_literals;

namespace {

class RecordedLink : public IDownloadLink, public ILinkSink {
 public:
  bool LinkUp() const override { return up; }
  bool Send(std::string_view bytes) override {
    std::lock_guard lock(mutex);
    sent.emplace_back(bytes);
    if (bytes.rfind("unlinkfile ", 0) == 0 && echo) echo->Set();
    return true;
  }
  std::vector<std::string> Sent() {
    std::lock_guard lock(mutex);
    return sent;
  }
  // What the window tells the writer is kept; the deletion worker's messages reach the window
  // through its bridge.
  bool Post(LinkMessage message) override {
    if (message.target == LinkTarget::Writer) {
      const std::string* command = message.PayloadAs<std::string>();
      std::lock_guard lock(mutex);
      toWriter.push_back({message.id, message.wParam, command ? *command : ""});
      return true;
    }
    if (!window) return false;
    unsigned id = message.id;
    auto wParam = static_cast<uintptr_t>(message.wParam);
    return window->Bridge().Post(id, wParam,
                                 platform::MakePayload<LinkMessage>(std::move(message)));
  }
  void Send(LinkMessage message) override { Post(std::move(message)); }
  bool WindowExists(LinkTarget) const override { return true; }
  void RepaintPane(WatchPane) override {}
  void ShowMessageBox(const std::string&) override {}
  void UpdatePositionSummary(const NmeaSolution&) override {}

  struct WriterMessage {
    unsigned id;
    int64_t wParam;
    std::string command;
    bool operator==(const WriterMessage&) const = default;
  };
  std::vector<WriterMessage> ToWriter() {
    std::lock_guard lock(mutex);
    return toWriter;
  }

  bool up = true;
  platform::ManualResetEvent* echo = nullptr;
  CDownloadFile* window = nullptr;
  std::mutex mutex;
  std::vector<std::string> sent;
  std::vector<WriterMessage> toWriter;
};

class DownloadWindowTest : public ::testing::Test {
 protected:
  DownloadWindowTest() {
    std::filesystem::create_directories(downloadFolder);
    std::filesystem::create_directories(tmp / "bin");
    std::filesystem::create_symlink(std::string(ZELMOR_BIN_DIR) + "/download_fake_obsmill",
                                    tmp / "bin/obsmill");
    platform::WritePrivateProfileString(kOptionsSection, "DL", downloadFolder, settings);
    link.echo = &unlinkEcho;
    context.sink = &link;
    context.clock = &clock;
    context.maps = &maps;
    context.queue = &queue;
    context.link = &link;
    context.unlinkEchoEvent = &unlinkEcho;
    window = std::make_unique<CDownloadFile>(nullptr, context, deleteIdle, settings, tmp / "bin");
    link.window = window.get();
  }
  ~DownloadWindowTest() override {
    // Deleted at once, so its conversion thread ends with the test.
    window.reset();
  }

  void Click(int id) {
    wxWindow* control = window->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  void ListEntry(int index, const std::string& name, uint32_t size) {
    LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_FILE_LIST_ENTRY, index);
    message.payload = MakePayload(ReceiverFileEntry{name, "20240115 8:5", size});
    window->HandleLinkMessage(message);
  }

  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (long row = 0; row < window->List()->GetItemCount(); ++row)
      texts.push_back(window->List()->Text(row, column));
    return texts;
  }

  void Tick(const std::string& name) {
    CEditListCtrl* list = window->List();
    for (long row = 0; row < list->GetItemCount(); ++row)
      if (list->Text(row, 0) == name) list->CheckItem(row, true);
  }

  TempFolder tmp;
  std::string settings = tmp / "zelmor.ini";
  std::string downloadFolder = tmp / "download";
  platform::DialogScript script;
  platform::ManualClock clock;
  platform::ReaderWriterLock receiverStateLock;
  ReceiverFileMaps maps{receiverStateLock};
  DownloadQueue queue;
  platform::ManualResetEvent unlinkEcho;
  std::atomic<bool> deleteIdle{true};
  RecordedLink link;
  DownloadContext context;
  std::unique_ptr<CDownloadFile> window;
};

}  // namespace

TEST_F(DownloadWindowTest, RefreshFillsTheListInOrderAndDownloadRunsTheTickedRows) {
  EXPECT_EQ(static_cast<wxTextCtrl*>(window->FindWindow(1125))->GetValue().utf8_string(),
            downloadFolder);
  Click(window->ControlIds().refresh);
  EXPECT_EQ(link.Sent(), (std::vector<std::string>{"\r\nshowconfig datalog\r\nreadfilelist\r\n"}));
  ListEntry(1, "abc.dat", 30);
  ListEntry(2, "10abc.dat", 20);
  ListEntry(3, "9xyz.dat", 10);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"9xyz.dat", "10abc.dat", "abc.dat"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(Column(5), std::vector<std::string>(3, "[Click To Edit]"));
  window->HandleLinkMessage(MakeLinkMessage(LinkTarget::MainFrame, WM_DATALOG_STATE, 1, 7340032));
  EXPECT_EQ(static_cast<wxTextCtrl*>(window->FindWindow(1127))->GetValue(), "EMMC");
  EXPECT_EQ(static_cast<wxTextCtrl*>(window->FindWindow(1128))->GetValue(), "7340032");

  Tick("10abc.dat");
  Tick("abc.dat");
  clock.SetSteady(std::chrono::seconds(42));
  Click(window->ControlIds().download);
  EXPECT_EQ(link.Sent().back(), "downloadfile 10abc.dat\r\n");
  EXPECT_EQ(Column(4)[1], "Downloading...");
  EXPECT_FALSE(window->FindWindow(window->ControlIds().download)->IsEnabled());
  LinkMessage ok = MakeLinkMessage(LinkTarget::MainFrame, WM_DOWNLOAD_STATUS, 0);
  ok.payload = MakePayload(downloadFolder + "/10abc.dat");
  window->HandleLinkMessage(ok);
  EXPECT_EQ(Column(4)[1], "Converting");
  EXPECT_EQ(link.Sent().back(), "downloadfile abc.dat\r\n");
  // The conversion runs beside the next download and marks its row when Obsmill ends.
  EXPECT_TRUE(Pump([&] { return Column(4)[1] == "OK"; }));
  EXPECT_TRUE(std::filesystem::exists(downloadFolder + "/RINEX/10abc.args"));

  Click(window->ControlIds().stop);
  EXPECT_EQ(link.Sent().back(), "stopdownload\r\nstopdownload\r\nstopdownload\r\n");
  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_TRUE(window->FindWindow(window->ControlIds().download)->IsEnabled());
  EXPECT_FALSE(window->Controller().RunActive());
  // The writer, which owns the run, heard all of it in the order the window did it.
  const int64_t now = static_cast<int64_t>(clock.SteadyMilliseconds());
  using M = RecordedLink::WriterMessage;
  EXPECT_EQ(link.ToWriter(),
            (std::vector<M>{{WM_DOWNLOAD_RUN_START, now, ""},
                            {WM_DOWNLOAD_REQUEST_SENT, now, "downloadfile 10abc.dat\r\n"},
                            {WM_DOWNLOAD_REQUEST_SENT, now, "downloadfile abc.dat\r\n"},
                            {WM_DOWNLOAD_RUN_STOP, 0, ""},
                            {WM_DOWNLOAD_REQUEST_DROPPED, 0, ""}}));
}

TEST_F(DownloadWindowTest, DeleteAsksFirstThenDeletesTheTickedFilesAndRefreshes) {
  ListEntry(1, "a.dat", 5);
  ListEntry(2, "b.dat", 5);
  Tick("b.dat");
  script.AnswerNextBox(platform::IDNO);
  Click(window->ControlIds().deleteFile);
  EXPECT_TRUE(link.Sent().empty());
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Are you confirm to delete file?");
  EXPECT_EQ(script.Boxes()[0].caption, "Warning to delete file");

  script.AnswerNextBox(platform::IDYES);
  Click(window->ControlIds().deleteFile);
  EXPECT_FALSE(deleteIdle.load());
  Click(window->ControlIds().download);
  EXPECT_EQ(script.Boxes().back().text, "Please wait for finish delete. ");
  // The worker waits 2 s before its first file, then the list is asked for again.
  ASSERT_TRUE(Pump([&] { return deleteIdle.load() && link.Sent().size() >= 2; }));
  EXPECT_EQ(link.Sent()[0], "unlinkfile b.dat\r\n");
  EXPECT_EQ(link.Sent()[1], "\r\nshowconfig datalog\r\nreadfilelist\r\n");
  EXPECT_EQ(window->List()->GetItemCount(), 0);
}

// Delete asks only when a Yes can act: with no file ticked, or the link down, nothing is asked,
// in the receiver's list and in the partial view alike.
TEST_F(DownloadWindowTest, DeleteAsksNothingWhenAYesCouldNotDelete) {
  ListEntry(1, "a.dat", 5);
  Click(window->ControlIds().deleteFile);
  Tick("a.dat");
  link.up = false;
  Click(window->ControlIds().deleteFile);
  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_TRUE(link.Sent().empty());
  link.up = true;

  std::ofstream(downloadFolder + "/a.dat.3") << "par";
  script.FinishNextDialog(wxID_OK, [&](wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, CViewDownload::IDC_DELETE_LOCAL);
    dialog.GetEventHandler()->ProcessEvent(click);
  });
  Click(window->ControlIds().view);
  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(downloadFolder + "/a.dat.3"));
}

TEST_F(DownloadWindowTest, TheStationIdEditorSendsAChangedIdOnlyForAStationIdCell) {
  ListEntry(1, "0115abc.dat", 5);
  CEditListCtrl* list = window->List();
  EXPECT_FALSE(list->OpenEditor(0, 4));
  ASSERT_TRUE(list->OpenEditor(0, 5));
  EXPECT_EQ(list->Editor()->GetValue(), "");
  list->Editor()->ChangeValue("base 01");
  list->OnEndEdit();
  EXPECT_EQ(link.Sent(), (std::vector<std::string>{"filestxid 0115abc.dat base-01\r\n"}));
  EXPECT_EQ(Column(5)[0], "base-01");
  EXPECT_EQ(maps.StationIdOf("0115abc.dat"), "base-01");
  // Open again and leave without typing: the same id, nothing sent.
  ASSERT_TRUE(list->OpenEditor(0, 5));
  EXPECT_EQ(list->Editor()->GetValue(), "base-01");
  list->OnEndEdit();
  EXPECT_EQ(link.Sent().size(), 1u);
}

TEST_F(DownloadWindowTest, ThePartialViewListsDeletesAndContinuesFromTheByteCount) {
  ListEntry(1, "0115abc.dat", 100000);
  std::ofstream(downloadFolder + "/0115ABC.DAT.70000") << "part";
  std::ofstream(downloadFolder + "/old.dat.12") << "x";
  std::ofstream(downloadFolder + "/0115abc.dat") << "whole";
  script.FinishNextDialog(wxID_OK, [&](wxDialog& dialog) {
    auto& view = static_cast<CViewDownload&>(dialog);
    wxListCtrl* list = view.List();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0), "0115ABC.DAT.70000");
    list->CheckItem(1, true);
    script.AnswerNextBox(platform::IDYES);
    view.OnDeleteLocal();
    EXPECT_EQ(list->GetItemCount(), 1);
    list->CheckItem(0, true);
    view.OnContinueDownload();
  });
  Click(window->ControlIds().view);
  EXPECT_FALSE(std::filesystem::exists(downloadFolder + "/old.dat.12"));
  EXPECT_EQ(link.Sent().back(), "downloadfile 0115abc.dat 70000\r\n");
  EXPECT_TRUE(window->Controller().RunActive());
}

TEST_F(DownloadWindowTest, SelectWritesTheChosenFolderToTheSettings) {
  script.ChooseNext(tmp / "elsewhere");
  Click(window->ControlIds().select);
  EXPECT_EQ(window->DownloadFolder(), tmp / "elsewhere");
  EXPECT_EQ(platform::GetPrivateProfileString(kOptionsSection, "DL", "", 1024, settings),
            tmp / "elsewhere");
  ASSERT_EQ(script.Pickers().size(), 1u);
  EXPECT_EQ(script.Pickers()[0].folder, downloadFolder);
}

// Typed as a person types it: a click on the cell, the keys, Enter. The keys reach the editor,
// not the list, and Enter ends the edit; a click elsewhere ends the next one.
TEST_F(DownloadWindowTest, TheStationIdIsTypedIntoItsCell) {
  ListEntry(1, "0115abc.dat", 5);
  ListEntry(2, "0116def.dat", 5);
  window->Show();
  CEditListCtrl* list = window->List();
  RealInput input;
  ASSERT_TRUE(input.ClickCell(*list, 0, 5));
  ASSERT_TRUE(Pump([&] { return list->Editor() && RealInput::HasFocus(list->Editor()); }));
  // Idle time between the click and the keys, as a person's hand takes.
  wxTheApp->ProcessIdle();
  ASSERT_TRUE(input.Type("0116 a"));
  ASSERT_TRUE(Pump([&] { return list->Editor()->GetValue() == "0116 a"; }))
      << list->Editor()->GetValue();
  // A click inside the editor keeps the edit going.
  ASSERT_TRUE(input.Click(list->Editor()));
  ASSERT_TRUE(input.Type("b"));
  ASSERT_TRUE(Pump([&] { return list->Editor()->GetValue() == "0116 ab"; }))
      << list->Editor()->GetValue();
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return !link.Sent().empty(); }));
  EXPECT_EQ(link.Sent(), (std::vector<std::string>{"filestxid 0115abc.dat 0116-ab\r\n"}));
  EXPECT_EQ(Column(5)[0], "0116-ab");
  EXPECT_TRUE(window->IsShown());

  ASSERT_TRUE(input.ClickCell(*list, 1, 5));
  ASSERT_TRUE(
      Pump([&] { return list->Editor()->IsShown() && RealInput::HasFocus(list->Editor()); }));
  ASSERT_TRUE(input.Type("x"));
  ASSERT_TRUE(Pump([&] { return list->Editor()->GetValue() == "x"; }));
  ASSERT_TRUE(input.Click(window->FindWindow(window->ControlIds().folder)));
  ASSERT_TRUE(Pump([&] { return link.Sent().size() == 2; }));
  EXPECT_EQ(link.Sent()[1], "filestxid 0116def.dat x\r\n");
}

// A conversion's long reason does not push the Station ID column out of the list; with the list
// scrolled right (a file-name column dragged wider, then the keys that scroll it), a click on a
// Station ID cell still opens that cell, and the header scrolls with the rows.
TEST_F(DownloadWindowTest, TheStationIdCellIsClickedAtAnyScrollAfterALongStatus) {
  ListEntry(1, "0115abc.dat", 5);
  ListEntry(2, "0116def.dat", 5);
  window->Controller().OnConversionDone(
      "0115abc.dat", false,
      "No observation epoch with a known GPS week. No RXM-RAWX message came.");
  window->Show();
  CEditListCtrl* list = window->List();
  ASSERT_TRUE(RealInput::Focused(*list));
  const std::string status = Column(4)[0];
  ASSERT_NE(status.find("No observation epoch"), std::string::npos) << status;
  int columns = 0;
  for (int column = 0; column < list->GetColumnCount(); ++column)
    columns += list->GetColumnWidth(column);
  EXPECT_LE(columns, list->GetClientSize().GetWidth());
  wxRect cell;
  ASSERT_TRUE(list->GetSubItemRect(0, 5, cell, wxLIST_RECT_LABEL));
  EXPECT_LE(cell.GetRight(), list->GetClientSize().GetWidth()) << cell.x;

  // The whole text is there to read where the cell cuts it.
  RealInput input;
  wxRect statusCell;
  ASSERT_TRUE(list->GetSubItemRect(0, 4, statusCell, wxLIST_RECT_LABEL));
  ASSERT_TRUE(input.MoveTo(list->ClientToScreen(statusCell.GetTopLeft() + wxPoint(4, 4))));
  EXPECT_TRUE(Pump([&] { return list->GetToolTipText().utf8_string() == status; }))
      << list->GetToolTipText();
  ASSERT_TRUE(input.ClickCell(*list, 0, 5));
  ASSERT_TRUE(Pump([&] { return list->Editor() && list->Editor()->IsShown(); }));
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return !list->Editor()->IsShown(); }));

  // The user widens the names' column past the list and scrolls to its right end.
  list->SetColumnWidth(0, list->GetClientSize().GetWidth());
  ASSERT_TRUE(input.ClickCell(*list, 1, 1));
  // The header: the list's window at its top.
  wxWindow* header = nullptr;
  for (wxWindow* child : list->GetChildren())
    if (child != list->Editor() && child->GetPosition().y == 0) header = child;
  ASSERT_NE(header, nullptr);
  PaintWatch headerPainted(*header);
  auto scrolledTo = [&] {
    int x = 0;
    list->CalcUnscrolledPosition(0, 0, &x, nullptr);
    return x;
  };
  // Clicks in the horizontal scroll bar's trough, near its right end, page the rows right.
  const wxSize inside = list->GetClientSize();
  const wxPoint trough(
      inside.GetWidth() - 30,
      inside.GetHeight() + (list->GetSize().GetHeight() - inside.GetHeight()) / 2 - 2);
  auto idInView = [&] {
    wxRect id;
    // Its middle, where the click goes, in view.
    return list->GetSubItemRect(1, 5, id, wxLIST_RECT_LABEL) && id.x >= 0 &&
           id.x + id.width / 2 < inside.GetWidth();
  };
  for (int i = 0; i < 10 && !idInView(); ++i) {
    const int before = scrolledTo();
    ASSERT_TRUE(input.ClickAt(*list, trough));
    ASSERT_TRUE(Pump([&] { return scrolledTo() != before; }));
  }
  ASSERT_TRUE(idInView());
  ASSERT_GT(scrolledTo(), 0);
  EXPECT_TRUE(Pump([&] { return headerPainted.Seen(); }));
  ASSERT_TRUE(input.ClickCell(*list, 1, 5));
  ASSERT_TRUE(
      Pump([&] { return list->Editor()->IsShown() && RealInput::HasFocus(list->Editor()); }));
  ASSERT_TRUE(input.Type("x"));
  ASSERT_TRUE(input.Key(WXK_RETURN));
  ASSERT_TRUE(Pump([&] { return !link.Sent().empty(); }));
  EXPECT_EQ(link.Sent().back(), "filestxid 0116def.dat x\r\n");
}

// Escape leaves the view wherever its focus is; while a download runs, its partial is not
// deleted under it: refused before the question, as Continue is refused.
TEST_F(DownloadWindowTest, ThePartialViewLeavesOnEscapeAndKeepsTheRunningDownloadsPartial) {
  ListEntry(1, "0115abc.dat", 100000);
  std::ofstream(downloadFolder + "/0115abc.dat.70000") << "part";
  RealInput input;
  for (int focus : {CViewDownload::IDC_LIST, CViewDownload::IDC_DELETE_LOCAL}) {
    CViewDownload view(window.get());
    view.InitDialog();
    view.Show();
    ASSERT_TRUE(RealInput::Focused(view));
    view.FindWindow(focus)->SetFocus();
    ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(view.FindWindow(focus)); }));
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    EXPECT_TRUE(Pump([&] { return !view.IsShown(); })) << focus;
    EXPECT_EQ(view.GetReturnCode(), wxID_CANCEL);
  }

  Tick("0115abc.dat");
  Click(window->ControlIds().download);
  ASSERT_EQ(Column(4)[0], "Downloading...");
  CViewDownload view(window.get());
  view.InitDialog();
  view.Show();
  ASSERT_TRUE(RealInput::Focused(view));
  ASSERT_TRUE(input.ClickRowCheckBox(*view.List(), 0));
  ASSERT_TRUE(Pump([&] { return view.List()->IsItemChecked(0); }));
  script.AnswerNextBox(platform::IDYES);
  ASSERT_TRUE(input.Click(view.FindWindow(CViewDownload::IDC_DELETE_LOCAL)));
  ASSERT_TRUE(Pump([&] { return !script.Boxes().empty(); }));
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].text, "Please first stop the downloading!");
  EXPECT_TRUE(std::filesystem::exists(downloadFolder + "/0115abc.dat.70000"));
  EXPECT_EQ(view.List()->GetItemCount(), 1);
}
