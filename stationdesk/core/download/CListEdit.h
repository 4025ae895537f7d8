#pragma once
// The in-place editor of the download list's "Station ID" cell: when it loses the focus it
// hides itself and tells its list that the edit is done; Escape abandons the edit.

#include <wx/textctrl.h>

#include "platform/ControlIds.h"

class CEditListCtrl;

class CListEdit : public wxTextCtrl {
 public:
  static constexpr int kWindowId = platform::WindowId(5008);

  explicit CListEdit(CEditListCtrl& list);

 private:
  void OnKillFocus(wxFocusEvent& event);
  void OnCharHook(wxKeyEvent& event);

  CEditListCtrl& list_;
};
