#include "stationdesk/config/CPageNetwork.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <bit>
#include <cmath>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/CInputwordDialog.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/WxLinkSink.h"

namespace {

enum NetworkControl : int {
  IDC_DISCONNECT = 1054,
  IDC_STATE = 1055,
  IDC_SIGNAL = 1056,
  IDC_ADDRESS = 1058,
  IDC_SSID = 1059,
  IDC_ACCESS_POINT = 1060,
  IDC_LIST = 11007,
  IDC_CONNECT = 11016,
  IDC_SCAN = 11018,
};

constexpr const char* kCaption = "Stationdesk";
constexpr const char* kBusy = "Programe is busy, Please wait some times.";
constexpr const char* kNoDevice = "Please Connect the zelmor dev and try again.";

// The status reply's values: the connection state, a number, the signal, a number.
constexpr size_t kStateValue = 0, kSignalValue = 2;

wxString FromReceiver(const std::string& bytes) {
  return wxString::FromUTF8(Latin1ToUtf8(bytes));
}

}  // namespace

CPageNetwork::CPageNetwork(wxWindow* parent, ReceiverPagesContext& context)
    : wxPanel(parent, 1134), context_(context) {
  list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(-1, 240),
                         wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  auto* status = new wxFlexGridSizer(2, wxSize(8, 4));
  auto row = [&](const char* caption, int id) {
    status->Add(new wxStaticText(this, wxID_ANY, caption));
    auto* value = new wxStaticText(this, id, "");
    status->Add(value, 1, wxEXPAND);
    return value;
  };
  state_ = row("Connection Status:", IDC_STATE);
  address_ = row("IP Address", IDC_ADDRESS);
  signal_ = row("Signal Strength:", IDC_SIGNAL);
  ssid_ = row("SSID:", IDC_SSID);
  accessPoint_ = row("Access Point", IDC_ACCESS_POINT);
  status->AddGrowableCol(1);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (auto [id, text] : {std::pair<int, const char*>{IDC_SCAN, "Scan"},
                          {IDC_CONNECT, "Connect"},
                          {IDC_DISCONNECT, "Disconnect"}})
    buttons->Add(new wxButton(this, id, text), 0, wxRIGHT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(list_, 1, wxEXPAND | wxALL, 8);
  column->Add(status, 0, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxALL, 8);
  SetSizer(column);
  OnInitDialog();

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnScan(); }, IDC_SCAN);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnConnectWifi(); }, IDC_CONNECT);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnDisconnectWifi(); }, IDC_DISCONNECT);
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_BINARY_REPLY_DATA, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnWifiData(static_cast<uint16_t>(link->wParam), link->lParam);
    return 0;
  });
  bridge_->Register(WM_BINARY_REPLY_RESULT, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnCommandResult(static_cast<uint16_t>(link->wParam), link->lParam == 0);
    return 0;
  });
  context_.sink.SetTarget(LinkTarget::PageNetwork, bridge_->GetTarget());
}

CPageNetwork::~CPageNetwork() {
  context_.sink.RemoveTarget(LinkTarget::PageNetwork);
}

void CPageNetwork::OnInitDialog() {
  list_->ClearAll();
  rows_.clear();
  list_->AppendColumn("SSID", wxLIST_FORMAT_LEFT, 300);
  list_->AppendColumn("Authencation", wxLIST_FORMAT_LEFT, 180);
  list_->AppendColumn("Security", wxLIST_FORMAT_LEFT, 150);
  list_->AppendColumn("Signal Strength(dbm)", wxLIST_FORMAT_LEFT, 220);
}

bool CPageNetwork::SendFrame(uint16_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame = BuildCommandFrame(id, payload);
  return !frame.empty() && context_.serial.SendBytes(frame);
}

void CPageNetwork::EnableButtons() {
  for (int id : {IDC_SCAN, IDC_CONNECT, IDC_DISCONNECT}) FindWindow(id)->Enable();
}

void CPageNetwork::OnScan() {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  list_->DeleteAllItems();
  rows_.clear();
  // Without a link no reply can enable "Scan" again, so it stays enabled.
  if (!context_.serial.IsOpen()) {
    platform::MessageBox(this, kNoDevice, "", platform::MB_OK);
    return;
  }
  FindWindow(IDC_SCAN)->Disable();
  wait_.Start(WifiApList);
  SendFrame(WifiApList, {});
}

void CPageNetwork::OnConnectWifi() {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) {
    platform::MessageBox(this, "Please select item!", "", platform::MB_OK);
    return;
  }
  CInputwordDialog password(this, list_->GetItemText(row, 0).utf8_string());
  if (platform::RunModal(password) != wxID_OK) return;

  // The access point's own codes as the scan reported them: a code the list can only show as
  // "UNKNOWN" goes back as the receiver gave it, not as no code at all.
  const WifiApEntry& scanned = rows_[static_cast<size_t>(row)];
  WifiApEntry record;
  record.ssid = scanned.ssid;
  record.cipher = scanned.cipher;
  record.security = scanned.security;
  record.second = password.Password();
  // The receiver's field holds 19 bytes: a longer password would go out cut, and fail to
  // connect without a word.
  if (std::string refusal = WifiPasswordRefusal(record.second); !refusal.empty()) {
    platform::MessageBox(this, refusal, "", platform::MB_OK);
    return;
  }
  if (!context_.serial.IsOpen()) {
    platform::MessageBox(this, kNoDevice, "", platform::MB_OK);
    return;
  }
  FindWindow(IDC_CONNECT)->Disable();
  wait_.Start(WifiConnect);
  SendFrame(WifiConnect, PackWifiConnect(record));
}

void CPageNetwork::OnDisconnectWifi() {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  if (!context_.serial.IsOpen()) {
    platform::MessageBox(this, kNoDevice, "", platform::MB_OK);
    return;
  }
  wait_.Start(WifiDisconnect);
  FindWindow(IDC_DISCONNECT)->Disable();
  SendFrame(WifiDisconnect, {});
}

void CPageNetwork::OnTimer() {
  if (wait_.Tick()) {
    EnableButtons();
    platform::MessageBox(this, kNoResponse, "", platform::MB_OK);
    return;
  }
  if (context_.serial.IsOpen()) SendFrame(WifiStatus, {});
}

void CPageNetwork::OnCommandResult(uint16_t id, bool success) {
  switch (id) {
    case WifiApList:
      if (!success) {
        wait_.Answer(id);
        platform::MessageBox(this, "Faild to get aplist.", kCaption, platform::MB_OK);
      }
      FindWindow(IDC_SCAN)->Enable();
      break;
    case WifiConnect:
    case WifiDisconnect:
      wait_.Answer(id);
      if (!success)
        platform::MessageBox(this, "Faild to connect/disconnect.", kCaption, platform::MB_OK);
      break;
    case WifiStatus:
      if (!success) {
        wait_.Answer(id);
        platform::MessageBox(this, "Faild to get status.", kCaption, platform::MB_OK);
      }
      break;
    default:
      break;
  }
}

void CPageNetwork::OnWifiData(uint16_t id, int64_t count) {
  // Only the reply to the pending command ends its wait: the status poll answers every second.
  wait_.Answer(id);
  switch (id) {
    case WifiApList:
      ShowApList(count);
      break;
    case WifiStatus:
      ShowStatus();
      break;
    case WifiConnect:
      ShowConnection();
      break;
    default:
      break;
  }
}

void CPageNetwork::ShowApList(int64_t count) {
  list_->DeleteAllItems();
  rows_.clear();
  std::vector<WifiApEntry> entries = context_.wifi.ApList();
  size_t shown = std::min(entries.size(), static_cast<size_t>(std::max<int64_t>(count, 0)));
  for (size_t i = 0; i < shown; ++i) {
    const WifiApEntry& entry = entries[i];
    if (entry.flag == 0) continue;
    long row = list_->InsertItem(list_->GetItemCount(), FromReceiver(entry.ssid));
    list_->SetItem(row, 1, CipherText(entry.cipher));
    list_->SetItem(row, 2, SecurityText(entry.security));
    list_->SetItem(row, 3, wxString::FromUTF8(SignalText(entry.signal)));
    rows_.push_back(entry);
  }
  FindWindow(IDC_SCAN)->Enable();
}

void CPageNetwork::ShowStatus() {
  WifiSignalRecord record = context_.state.WifiSignal();
  auto state = static_cast<int32_t>(record.values[kStateValue]);
  auto signal = std::bit_cast<float>(record.values[kSignalValue]);
  state_->SetLabel(ConnectionStateText(state));
  // The float is the receiver's: one that fits no int shows as 0.
  int dbm = std::isfinite(signal) && std::fabs(signal) < 1e6f ? static_cast<int>(signal) : 0;
  signal_->SetLabel(wxString::FromUTF8(SignalText(dbm)));
  bool allZero = record.values[0] == 0 && record.values[1] == 0 && record.values[2] == 0 &&
                 record.values[3] == 0;
  FindWindow(IDC_CONNECT)->Enable(allZero);
  FindWindow(IDC_DISCONNECT)->Enable(!allZero);
}

void CPageNetwork::ShowConnection() {
  WifiConnectionRecord record = context_.wifi.Connection();
  address_->SetLabel(FromReceiver(record.texts[0]));
  ssid_->SetLabel(FromReceiver(record.texts[4]));
  accessPoint_->SetLabel(FromReceiver(record.texts[1]));
}
