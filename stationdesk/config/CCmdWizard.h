#pragma once
// "Command Wizard": sends a prepared set of receiver command lines in one step, asking for a
// position where a line holds the position placeholders. Modeless; the main frame shows it.

#include <wx/dialog.h>

#include <string>

#include "stationdesk/config/CCmdListBox.h"
#include "stationdesk/config/CMyListBox.h"
#include "stationdesk/config/ConfigDialogContext.h"

class CPosAve;

class CCmdWizard : public wxDialog {
 public:
  CCmdWizard(wxWindow* parent, ConfigDialogContext& context, CPosAve& averaging,
             std::string settingsPath);

  void OnBnClickedApply();
  void OnSetSelected(long set);

  CMyListBox& Sets() { return *sets_; }
  CCmdListBox& Lines() { return *lines_; }

 private:
  ConfigDialogContext& context_;
  CPosAve& averaging_;
  std::string settingsPath_;
  CMyListBox* sets_ = nullptr;
  CCmdListBox* lines_ = nullptr;
};
