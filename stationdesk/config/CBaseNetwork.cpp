#include "stationdesk/config/CBaseNetwork.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/ControlIds.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextFormat.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/CPosAdd.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/StoredPositionCommands.h"
#include "stationdesk/config/TouchedBox.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/MapMarkRecord.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

enum BaseNetworkControl : int {
  IDC_LIST = 11009,
  IDC_RANGE = 1133,
  IDC_TIMEOUT = 1135,
  IDC_POSAVE_ON = 1136,
  IDC_POSAVE_OFF = 1137,
  IDC_REFRESH = 1128,
  IDC_ADD = 1129,
  IDC_DELETE = 1130,
  IDC_MARK = 1131,
  IDC_MODIFY = 1132,
  IDC_SELECT_ALL = 1120,
};

constexpr int kBusyControls[] = {IDC_MODIFY, IDC_SELECT_ALL, IDC_REFRESH,
                                 IDC_ADD,    IDC_DELETE,     IDC_MARK};

std::string Cell(wxListCtrl& list, long row, int column) {
  return list.GetItemText(row, column).utf8_string();
}

// The range the receiver reported: whatever whole number it holds.
std::optional<int> ReportedRange(std::string_view text) {
  std::optional<int64_t> metres = platform::ParseInteger(
      TrimBlanks(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!metres) return std::nullopt;
  return static_cast<int>(*metres);
}

}  // namespace

CBaseNetwork::CBaseNetwork(wxWindow* parent, ConfigDialogContext& context)
    : wxDialog(parent, platform::WindowId(5012), "Auto Base Station List", wxDefaultPosition,
               wxSize(720, 460), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      context_(context) {
  list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(680, 260),
                         wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  list_->EnableCheckBoxes();
  int width = list_->GetClientSize().GetWidth();
  list_->AppendColumn("LAT", wxLIST_FORMAT_LEFT, width / 4);
  list_->AppendColumn("LNG", wxLIST_FORMAT_LEFT, width / 4);
  list_->AppendColumn("HEIGHT(Ellipsoidal)", wxLIST_FORMAT_LEFT, width / 4);
  list_->AppendColumn("MarkID", wxLIST_FORMAT_LEFT, width / 5);
  range_ = new wxTextCtrl(this, IDC_RANGE);
  posaveOn_ = new wxRadioButton(this, IDC_POSAVE_ON, "PosAve On", wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
  posaveOff_ = new wxRadioButton(this, IDC_POSAVE_OFF, "PosAve Off");
  timeout_ = new wxTextCtrl(this, IDC_TIMEOUT);
  timeout_->Hide();
  selectAll_ = new wxCheckBox(this, IDC_SELECT_ALL, "Select All");
  auto* settings = new wxBoxSizer(wxHORIZONTAL);
  settings->Add(new wxStaticText(this, wxID_ANY, "Valid Position Range(0: disable, default:30)"), 0,
                wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  settings->Add(range_, 0, wxRIGHT, 8);
  settings->Add(posaveOn_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  settings->Add(posaveOff_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  settings->Add(timeout_, 0, wxRIGHT, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(selectAll_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  buttons->AddStretchSpacer();
  for (auto [id, label] : {std::pair<int, const char*>{IDC_REFRESH, "Refresh"},
                           {IDC_ADD, "Add"},
                           {IDC_DELETE, "Delete"},
                           {IDC_MARK, "Mark In Map"},
                           {IDC_MODIFY, "Modify"}})
    buttons->Add(new wxButton(this, id, label), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(list_, 1, wxEXPAND | wxALL, 8);
  column->Add(settings, 0, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
  add_ = new CPosAdd(this, context_);

  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_FIXPOS_ENTRY, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      if (const FixedPositionEntry* entry = link->PayloadAs<FixedPositionEntry>())
        OnFixPosEntry(*entry);
    return 0;
  });
  bridge_->Register(WM_UNDULATION_REPLY, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message)) OnRangeReply(static_cast<int>(link->wParam));
    return 0;
  });
  bridge_->Register(WM_POSAVE_REPLY, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      if (const PosaveRecord* record = link->PayloadAs<PosaveRecord>()) OnPosaveReply(*record);
    return 0;
  });
  context_.sink.SetTarget(LinkTarget::BaseNetwork, bridge_->GetTarget());

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedRefresh(); }, IDC_REFRESH);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); }, IDC_ADD);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDelete(); }, IDC_DELETE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedApplyRange(); }, IDC_MODIFY);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedMarkInMap(); }, IDC_MARK);
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedSelectAll(); }, IDC_SELECT_ALL);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPosaveSwitch(true); }, IDC_POSAVE_ON);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPosaveSwitch(false); }, IDC_POSAVE_OFF);
  platform::DismissRuns(*this, [this] { Hide(); });
}

CBaseNetwork::~CBaseNetwork() {
  context_.sink.RemoveTarget(LinkTarget::BaseNetwork);
  deleter_.Join();
}

void CBaseNetwork::OnBnClickedRefresh() {
  list_->DeleteAllItems();
  if (!context_.sender.LinkOpen()) return;
  rangeRead_ = posaveRead_ = false;
  context_.sender.SendText(kListRefresh);
  selectAll_->SetValue(false);
}

void CBaseNetwork::OnBnClickedAdd() {
  platform::RunModal(*add_);
}

void CBaseNetwork::OnFixPosEntry(const FixedPositionEntry& entry) {
  std::vector<int> ids;
  for (long row = 0; row < list_->GetItemCount(); ++row)
    ids.push_back(std::atoi(Cell(*list_, row, 3).c_str()));
  RowPlacement placement = PlaceFixedPositionRow(ids, entry.id);
  if (placement.clearFirst) list_->DeleteAllItems();
  long row =
      list_->InsertItem(static_cast<long>(placement.position), wxString::FromUTF8(entry.latitude));
  list_->SetItem(row, 1, wxString::FromUTF8(entry.longitude));
  list_->SetItem(row, 2, wxString::FromUTF8(entry.height));
  list_->SetItem(row, 3, wxString::Format("%d", entry.id));
  if (add_->IsShown()) add_->OnRowArrived();
}

void CBaseNetwork::OnRangeReply(int metres) {
  range_->ChangeValue(wxString::Format("%d", metres));
  shownRange_ = range_->GetValue().utf8_string();
  rangeRead_ = true;
}

void CBaseNetwork::OnPosaveReply(const PosaveRecord& record) {
  posaveRead_ = true;
  posaveOn_->SetValue(record.on != 0);
  posaveOff_->SetValue(record.on == 0);
  timeout_->Show(record.on != 0);
  if (record.on) {
    timeout_->ChangeValue(wxString::FromUTF8(PosaveText(record)));
    shownTimeout_ = timeout_->GetValue().utf8_string();
  }
  Layout();
}

void CBaseNetwork::OnPosaveSwitch(bool on) {
  timeout_->Enable(on);
  timeout_->Show(on);
  if (on && timeout_->IsEmpty()) timeout_->ChangeValue("0.01");
  Layout();
}

void CBaseNetwork::OnBnClickedSelectAll() {
  for (long row = 0; row < list_->GetItemCount(); ++row)
    list_->CheckItem(row, selectAll_->GetValue());
}

// The question comes only when a Yes can delete: a ticked point, the link up, no deletion running.
void CBaseNetwork::OnBnClickedDelete() {
  std::vector<std::string> ids;
  for (long row = 0; row < list_->GetItemCount(); ++row)
    if (list_->IsItemChecked(row)) ids.push_back(Cell(*list_, row, 3));
  if (ids.empty() || deleter_.Running() || !context_.sender.LinkOpen()) return;
  int answer = platform::MessageBox(this, "Are you confirm to delete selected point?",
                                    "Warning to delete point", platform::MB_YESNO);
  if (answer != platform::IDYES || !context_.sender.LinkOpen()) return;
  FindWindow(IDC_DELETE)->SetLabel(wxString::Format("%d rest", static_cast<int>(ids.size())));
  OnDeleteDone(false);
  deleter_.Start(
      std::move(ids), context_.sender, context_.state.delFixPosEchoEvent,
      [this](int total, int done) {
        CallAfter([this, total, done] { OnDeleteProgress(total, done); });
      },
      [this] { CallAfter([this] { OnDeleteDone(true); }); });
}

void CBaseNetwork::OnDeleteProgress(int total, int done) {
  FindWindow(IDC_DELETE)->SetLabel(wxString::Format("%d rest", total - done));
}

void CBaseNetwork::OnDeleteDone(bool finished) {
  for (int id : kBusyControls) FindWindow(id)->Enable(finished);
  if (!finished) return;
  deleter_.Join();
  FindWindow(IDC_DELETE)->SetLabel("Delete");
  OnBnClickedRefresh();
}

void CBaseNetwork::OnBnClickedApplyRange() {
  if (!context_.sender.LinkOpen()) {
    platform::MessageBox(this, "Failed to connect the dev, try to reconnect.", "", platform::MB_OK);
    return;
  }
  // Modify sends the range and the averaging together: both must be what the receiver answered,
  // or one the receiver changed since would be set back to what an older reply showed.
  if (!rangeRead_ || !posaveRead_) {
    platform::MessageBox(this, kStoredSettingsNotRead, "", platform::MB_OK);
    return;
  }
  // The receiver's own range and time-out are not judged by what a person may type.
  const std::string rangeText = range_->GetValue().utf8_string();
  std::optional<int> metres =
      BoxTouched(shownRange_, rangeText) ? RangeMetres(rangeText) : ReportedRange(rangeText);
  if (!metres) {
    platform::MessageBox(this, NumberRefusal(kRangeField), "", platform::MB_OK);
    return;
  }
  int range = *metres;
  bool on = posaveOn_->GetValue();
  // A time-out that refuses the command is said before a question whose Yes would send it.
  const std::string timeout = timeout_->GetValue().utf8_string();
  RangeCommand command = BuildRangeCommand(on, range, timeout, BoxTouched(shownTimeout_, timeout));
  if (!command.refusal.empty()) {
    platform::MessageBox(this, command.refusal, "", platform::MB_OK);
    return;
  }
  if (!on && range > 0 &&
      platform::MessageBox(this, "Posave off will make this function invalid, Are you continue?",
                           "Warning", platform::MB_YESNO) != platform::IDYES)
    return;
  if (on && range <= 0 &&
      platform::MessageBox(this, "Posrange is disable, Are you continue?", "Warning",
                           platform::MB_YESNO) != platform::IDYES)
    return;
  context_.sender.SendText(command.text);
}

// Sent, not posted: the map view answers whether it can mark, and each record lives only here.
void CBaseNetwork::OnBnClickedMarkInMap() {
  std::optional<intptr_t> cleared =
      context_.sink.SendForResult(MakeLinkMessage(LinkTarget::MapView, WM_MAP_CLEAR_MARKS));
  if (!cleared || *cleared == -1) return;
  int marked = 0;
  for (long row = 0; row < list_->GetItemCount(); ++row) {
    if (!list_->IsItemChecked(row)) continue;
    // The receiver's texts as one number each on the globe: a row that is none is no mark at 0.
    const std::optional<double> latitude = PlainNumber(Cell(*list_, row, 0));
    const std::optional<double> longitude = PlainNumber(Cell(*list_, row, 1));
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
      continue;
    MapMarkRecord record;
    record.latitude = *latitude;
    record.longitude = *longitude;
    LinkMessage mark = MakeLinkMessage(LinkTarget::MapView, WM_MAP_MARK_POINT,
                                       std::atoi(Cell(*list_, row, 3).c_str()));
    mark.shared = &record;
    context_.sink.SendForResult(std::move(mark));
    ++marked;
  }
  if (marked == 0) {
    platform::MessageBox(this, "No basestaion is selected, please select items.", "",
                         platform::MB_OK);
    return;
  }
  context_.sink.SendForResult(MakeLinkMessage(LinkTarget::MapView, WM_MAP_MARK_POINT, -1));
}
