#pragma once
// A modal message page of the base dialog: one trigger box per message of its table for one
// port, Finish, Default Setting (base pages) and Cancel. The RTCM 3, RTCM 2 and CMR pages and the
// file-logging page share it: they differ only in their table, kind, port map and Finish rule.

#include <wx/combobox.h>
#include <wx/dialog.h>

#include <span>
#include <vector>

#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/MessagePageLogic.h"
#include "stationdesk/config/MessageTables.h"

class CBaseMessagePage : public wxDialog {
 public:
  enum class Kind { Rtcm3, Rtcm2, Cmr, FileLogging };

  // portIndex: MessagePortIndex (0 COM1, 1 COM2, 2 USB); the file-logging page uses FILE and slot
  // 0.
  CBaseMessagePage(wxWindow* parent, Kind kind, ConfigDialogContext& context,
                   MessagePageFlags& flags, int portIndex);

  static const char* Caption(Kind kind);
  static int FinishId(Kind kind);
  static std::span<const MessageRow> Rows(Kind kind);
  static int DiffKind(Kind kind);

  void ShowConfiguration();
  void OnFinish();
  void OnDefault();
  void OnCancel();
  // Finish stored the boxes in this run; Cancel, Escape and Enter off the buttons store nothing.
  bool Stored() const { return stored_; }

 private:
  PortLogMap& Map(PortLogMaps& maps) const;
  size_t Slot() const { return kind_ == Kind::FileLogging ? 0 : static_cast<size_t>(portIndex_); }

  Kind kind_;
  ConfigDialogContext& context_;
  MessagePageFlags& flags_;
  int portIndex_;
  std::vector<wxComboBox*> boxes_;
  ShownPage shown_;  // what this opening put into the boxes
  bool stored_ = false;
};

// MessagePortIndex to the port's map.
LogPort MessagePort(int portIndex);
