#include "stationdesk/core/app/CCommandEdit.h"

#include "stationdesk/core/StationdeskIds.h"

CCommandEdit::CCommandEdit(wxWindow* parent, ICommandLinePort& port)
    : wxTextCtrl(parent, WxId(IDW_COMMAND_EDIT), "", wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxBORDER_SIMPLE | wxVSCROLL),
      port_(port) {
  OnCreate();
  Bind(wxEVT_KEY_DOWN, &CCommandEdit::OnKeyDown, this);
  Bind(wxEVT_SET_FOCUS, &CCommandEdit::OnSetFocus, this);
}

void CCommandEdit::OnCreate() {
  SetFont(wxFont(wxFontInfo(wxSize(0, 30)).FaceName("Arial")));
}

void CCommandEdit::RunTypedLines() {
  std::string text = GetValue().utf8_string();
  RunCommandLines(text, port_, history_);
  Clear();
}

void CCommandEdit::OnKeyDown(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    RunTypedLines();
    return;
  }
  if (event.ControlDown() && key == 'A') {
    SelectAll();
    return;
  }
  if (event.ControlDown() && key == WXK_UP) Recall(history_.Up());
  if (event.ControlDown() && key == WXK_DOWN) Recall(history_.Down());
  event.Skip();
}

void CCommandEdit::Recall(const std::optional<std::string>& entry) {
  if (!entry) return;
  SetValue(wxString::FromUTF8(*entry));
  SetInsertionPointEnd();
  ShowPosition(GetLastPosition());
}

void CCommandEdit::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  if (GetValue() == kCommandCueText) CallAfter([this] { SelectAll(); });
}
