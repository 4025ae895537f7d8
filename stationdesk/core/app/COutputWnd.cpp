/*
 * Feeds text lines into three tabbed lists and keeps a command line beneath them sized to its
 * hint. The three add methods meet in Append, which strips trailing line ends and hands over the
 * pane-wide auto-scroll state; log lines are first time-stamped and, if recording asks for it,
 * also posted to the writer. The tabs are filled from one table, and lists_ is indexed by
 * OutputTab everywhere else. A batch spans all lists, so BeginBatch and EndBatch must be paired.
 */
#include "stationdesk/core/app/COutputWnd.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/StationdeskIds.h"

namespace {

struct TabPage {
  OutputTab tab;
  int windowId;
  const char* caption;
};

// Row order sets the order of the tabs, while the tab field picks the slot in lists_. Each
// OutputTab value needs its row, because the slots start null and are dereferenced without a
// check.
constexpr std::array<TabPage, kOutputTabCount> kTabPages = {{
    {TabTextConsole, IDW_TEXT_CONSOLE, "Text Console"},
    {TabTrackInfo, IDW_TRACK_INFO, "Track Info"},
    {TabLog, IDW_LOG, "Log"},
}};

// A list shows one line per text: the sender's own line break is not shown.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // "ok\r\n" comes back as "ok"; line breaks inside the text stay.
  return text;
}

}  // namespace

COutputWnd::COutputWnd(wxWindow* parent, size_t outputLimit, ICommandLinePort& commandPort,
                       const platform::Clock& clock, const RecordingFlags& recording,
                       ILinkSink& sink, std::string settingsFilePath)
    : wxPanel(parent, IDW_OUTPUT_PANE),
      clock_(clock),
      recording_(recording),
      sink_(sink),
      settingsFilePath_(std::move(settingsFilePath)) {
  // Flat tabs at the bottom that can be dragged apart.
  tabs_ = new wxAuiNotebook(
      this, IDW_OUTPUT_TABS, wxDefaultPosition, wxDefaultSize,
      wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_SCROLL_BUTTONS);
  for (const TabPage& page : kTabPages) {
    auto* list = new COutputList(tabs_, page.windowId, outputLimit);
    list->onContextMenu = [this, list](const wxPoint& point) { ShowContextMenu(*list, point); };
    tabs_->AddPage(list, page.caption);
    lists_[page.tab] = list;
  }
  commandEdit_ = new CCommandEdit(this, commandPort);
  FitCommandLine(GetClientSize().GetWidth());
  // The tabs above, the command line across the bottom.
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(tabs_, 1, wxEXPAND);
  column->Add(commandEdit_, 0, wxEXPAND);
  SetSizer(column);
  // Bound last, since OnSize uses commandEdit_, which is null until created above.
  Bind(wxEVT_SIZE, &COutputWnd::OnSize, this);
}

void COutputWnd::OnSize(wxSizeEvent& event) {
  if (commandEdit_->IsEmpty()) commandEdit_->ChangeValue(kCommandCueText);
  // The new minimum height must be set before Skip lets the default handling lay out the sizer.
  FitCommandLine(event.GetSize().GetWidth());
  event.Skip();
}

// The command line is as tall as its hint needs at this width in its large font, so that the
// hint shows whole however narrow the pane (and its scroll bar always has room).
void COutputWnd::FitCommandLine(int width) {
  const wxSize cue = commandEdit_->GetTextExtent(kCommandCueText);
  const wxSize oneLine = commandEdit_->GetSizeFromTextSize(cue);
  // The width the control adds around its text, which the hint cannot use.
  const int frame = oneLine.GetWidth() - cue.GetWidth();
  const int usable = width - frame;
  // Lines break between words, so a wrapped hint needs a little more than its width. (Before
  // the pane has a width, one line.)
  const int wrapped = cue.GetWidth() * 6 / 5;
  // Rounds up: a hint 500 wide with 200 usable counts as 600, and (600 + 199) / 200 gives 3 lines.
  const int lines = usable <= 0 || cue.GetWidth() <= usable ? 1 : (wrapped + usable - 1) / usable;
  const int height = oneLine.GetHeight() + (lines - 1) * cue.GetHeight();
  commandEdit_->SetMinSize(wxSize(-1, std::max(kCommandHeight, height)));
}

void COutputWnd::Append(OutputTab tab, const std::string& text) {
  lists_[tab]->AddLine(WithoutLineEnd(text), autoScroll_);
}

void COutputWnd::AddTextLine(const std::string& text) {
  Append(TabTextConsole, text);
}

void COutputWnd::AddTrackLine(const std::string& text) {
  Append(TabTrackInfo, text);
}

void COutputWnd::AddLogLine(const std::string& text) {
  // Stamped once, so the recorded line and the one in the tab carry the same time.
  std::string stamped = StampLogLine(clock_.LocalTime(), text);
  if (recording_.outputType.load() & RecordLogLine) {
    LinkMessage message =
        MakeLinkMessage(LinkTarget::Writer, WM_WRITER_DATA, WriterDataParam(0, RecordLogLine));
    message.payload = MakePayload(stamped);
    sink_.Post(std::move(message));
  }
  Append(TabLog, stamped);
}

void COutputWnd::BeginBatch() {
  for (COutputList* list : lists_) list->BeginBatch();
}

void COutputWnd::EndBatch() {
  for (COutputList* list : lists_) list->EndBatch();
}

SaveResult COutputWnd::SaveListToFile(OutputTab tab) {
  // Settings are loaded at each save, so the folder is not fixed when the pane is built.
  std::string output = LoadAppSettings(settingsFilePath_).outputFolder;
  return SaveTabLines(output, clock_.LocalTime(), tab, lists_[tab]->Store().Lines());
}

void COutputWnd::ResetListFonts() {
  for (COutputList* list : lists_) list->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

void COutputWnd::ShowContextMenu(COutputList& list, const wxPoint& point) {
  wxMenu menu;
  menu.Append(WxId(ID_SELECTED_COPY), "Selected Copy(&S)");
  menu.Append(WxId(ID_ALL_COPY), "All Copy(&C)");
  menu.Append(WxId(ID_CLEAR), "Clear(&E)");
  // The tick is the inverse of autoScroll_, which all tabs share: pinning from one list stops
  // scrolling in the others too.
  menu.AppendCheckItem(WxId(ID_TOGGLE_PIN), "Toggle Pin(&T)")->Check(!autoScroll_);
  // Blocks until the menu closes; dismissing it returns an id that matches no branch below.
  int chosen = list.GetPopupMenuSelectionFromUser(menu, point);
  if (chosen == WxId(ID_SELECTED_COPY)) CopyToClipboard(list.SelectedLine());
  if (chosen == WxId(ID_ALL_COPY)) CopyToClipboard(list.Store().AllText());
  if (chosen == WxId(ID_CLEAR)) list.ClearLines();
  if (chosen == WxId(ID_TOGGLE_PIN)) ToggleAutoScroll();
  list.SetFocus();
}

void COutputWnd::CopyToClipboard(const std::string& text) {
  // With no line selected the text is empty, and the clipboard keeps its content.
  if (text.empty() || !wxTheClipboard->Open()) return;
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  wxTheClipboard->Close();
}
