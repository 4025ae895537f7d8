#pragma once
// The "NETWORK" page of the Config dialog: the receiver's Wi-Fi client. Lists the access points
// the receiver sees, connects it to one with a typed password, disconnects it, and shows its
// connection status, polled once a second while the page is shown.

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

#include "platform/MessageBridge.h"
#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/config/ReceiverPagesContext.h"
#include "stationdesk/config/WifiCodec.h"

class CPageNetwork : public wxPanel {
 public:
  CPageNetwork(wxWindow* parent, ReceiverPagesContext& context);
  ~CPageNetwork() override;

  void OnInitDialog();
  void OnScan();
  void OnConnectWifi();
  void OnDisconnectWifi();
  // The Config dialog's status timer, every 1000 ms while this page is shown.
  void OnTimer();
  void OnCommandResult(uint16_t id, bool success);
  void OnWifiData(uint16_t id, int64_t count);

  bool Busy() const { return wait_.Busy(); }
  wxListCtrl& List() { return *list_; }

 private:
  bool SendFrame(uint16_t id, const std::vector<uint8_t>& payload);
  void ShowApList(int64_t count);
  void ShowStatus();
  void ShowConnection();
  void EnableButtons();

  ReceiverPagesContext& context_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  CommandWait wait_{kWifiReplyTicks};
  // The listed access points, row by row, with the SSID's bytes as the receiver sent them.
  std::vector<WifiApEntry> rows_;
  wxListCtrl* list_ = nullptr;
  wxStaticText* state_ = nullptr;
  wxStaticText* signal_ = nullptr;
  wxStaticText* address_ = nullptr;
  wxStaticText* ssid_ = nullptr;
  wxStaticText* accessPoint_ = nullptr;
};
