#pragma once
// "Add Position Network": one stored base position typed in degrees, DDmm.mm or d,m,s.

#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/FieldNumbers.h"

class CPosAdd : public wxDialog {
 public:
  CPosAdd(wxWindow* parent, ConfigDialogContext& context);

  void OnAdd();
  void OnSavePosition();
  // A list row arrived: the edits are emptied and "Add" is enabled again.
  void OnRowArrived();

 private:
  AngleForm CheckedType() const;
  // An input type chosen: the typed position is written in it, the same place.
  void OnTypeChosen();
  // An opening: the texts are shown in degrees, the form the dialog opens in.
  void ShowInDegrees();

  ConfigDialogContext& context_;
  AngleForm shownType_ = AngleForm::Degrees;
  wxRadioButton* degree_ = nullptr;
  wxRadioButton* ddmm_ = nullptr;
  wxTextCtrl* latitude_ = nullptr;
  wxTextCtrl* longitude_ = nullptr;
  wxTextCtrl* height_ = nullptr;
};
