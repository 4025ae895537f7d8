#include "stationdesk/core/download/CListEdit.h"

#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/DownloadReplies.h"

CListEdit::CListEdit(CEditListCtrl& list)
    : wxTextCtrl(&list, kWindowId, "", wxDefaultPosition, wxDefaultSize,
                 wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | wxHSCROLL),
      list_(list) {
  Hide();
  // No more than the receiver stores and the output names of a conversion carry.
  SetMaxLength(kStationIdLimit);
  Bind(wxEVT_KILL_FOCUS, &CListEdit::OnKillFocus, this);
  Bind(wxEVT_CHAR_HOOK, &CListEdit::OnCharHook, this);
  // Enter ends the edit as leaving the cell does.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { list_.FinishEdit(); });
}

void CListEdit::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (!IsShown()) return;
  Hide();
  // WM_LIST_EDIT_DONE: posted, so the list handles it after the focus change is over.
  list_.CallAfter([&list = list_, edit = list_.OpenEdit()] { list.OnEndEdit(edit); });
}

// Escape drops the edit: nothing is sent, the cell keeps its text, and the key goes no further
// (it would hide the whole window).
void CListEdit::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_ESCAPE) {
    event.Skip();
    return;
  }
  list_.CancelEdit();
  list_.SetFocus();
}
