#pragma once
// The in-place editor of the download list's "Station ID" cell: when it loses the focus it
// hides itself and tells its list that the edit is done.

#include <wx/textctrl.h>

class CEditListCtrl;

class CListEdit : public wxTextCtrl {
 public:
  // The design's 5008 lies among the window library's stock ids, where it is Redo: a text
  // control of that id is disabled by the library's own Redo update as soon as it is idle, and
  // loses the keyboard. The editor takes an id of its own.
  static constexpr int kWindowId = 25008;

  explicit CListEdit(CEditListCtrl& list);

 private:
  void OnKillFocus(wxFocusEvent& event);

  CEditListCtrl& list_;
};
