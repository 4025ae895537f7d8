#pragma once
// "Auto Base Station List": the receiver's stored base positions, their deletion, the valid
// position range and the receiver's position averaging option.

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "platform/MessageBridge.h"
#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/FixedPositionDeleter.h"

class CPosAdd;
struct FixedPositionEntry;
struct PosaveRecord;

class CBaseNetwork : public wxDialog {
 public:
  CBaseNetwork(wxWindow* parent, ConfigDialogContext& context);
  ~CBaseNetwork() override;

  void OnBnClickedRefresh();
  void OnBnClickedAdd();
  void OnBnClickedDelete();
  void OnBnClickedApplyRange();
  void OnBnClickedSelectAll();
  void OnBnClickedMarkInMap();
  void OnPosaveSwitch(bool on);
  void OnFixPosEntry(const FixedPositionEntry& entry);
  void OnRangeReply(int metres);
  void OnPosaveReply(const PosaveRecord& record);
  void OnDeleteProgress(int total, int done);
  void OnDeleteDone(bool finished);

  wxListCtrl& List() { return *list_; }

 private:
  ConfigDialogContext& context_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  FixedPositionDeleter deleter_;
  CPosAdd* add_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxTextCtrl* range_ = nullptr;
  wxTextCtrl* timeout_ = nullptr;
  // What the receiver's last replies put into the range and time-out edits.
  std::string shownRange_, shownTimeout_;
  // Whether the range and the averaging shown are the receiver's replies to the last Refresh.
  bool rangeRead_ = false, posaveRead_ = false;
  wxRadioButton* posaveOn_ = nullptr;
  wxRadioButton* posaveOff_ = nullptr;
  wxCheckBox* selectAll_ = nullptr;
};
