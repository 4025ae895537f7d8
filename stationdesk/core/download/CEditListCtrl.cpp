#include "stationdesk/core/download/CEditListCtrl.h"

#include "stationdesk/core/download/CListEdit.h"
#include "stationdesk/core/download/DownloadController.h"

CEditListCtrl::CEditListCtrl(wxWindow* parent, int id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(720, 300), wxLC_REPORT | wxBORDER_SUNKEN) {
  EnableCheckBoxes(true);
  Bind(wxEVT_LEFT_DOWN, &CEditListCtrl::OnNMClick, this);
  // A click soon after the last one on the same spot comes as a double click only: it opens the
  // cell as well (clicking a cell again right after ending its edit).
  Bind(wxEVT_LEFT_DCLICK, &CEditListCtrl::OnNMClick, this);
  Bind(wxEVT_MOTION, &CEditListCtrl::OnMotion, this);
  // The header follows the rows whatever scrolled them (the keys, the editor coming into view):
  // drawn again whenever the rows are drawn at another horizontal offset.
  // The list's two windows: the header on top, the rows below it.
  const wxWindowList& children = GetChildren();
  if (children.size() == 2) {
    wxWindow* first = children.front();
    wxWindow* second = children.back();
    const bool firstOnTop = first->GetPosition().y <= second->GetPosition().y;
    header_ = firstOnTop ? first : second;
    rows_ = firstOnTop ? second : first;
  }
  if (rows_) rows_->Bind(wxEVT_PAINT, &CEditListCtrl::OnRowsPaint, this);
}

void CEditListCtrl::OnRowsPaint(wxPaintEvent& event) {
  event.Skip();
  int scrolled = 0;
  CalcUnscrolledPosition(0, 0, &scrolled, nullptr);
  if (scrolled == headerOffset_ || !header_) return;
  headerOffset_ = scrolled;
  header_->Refresh();
}

// A cell too narrow for its text shows the whole text as the list's tool tip.
void CEditListCtrl::OnMotion(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  long row = HitTest(event.GetPosition(), flags);
  int column = row == wxNOT_FOUND ? -1 : ColumnAt(event.GetPosition().x);
  wxString tip;
  if (column >= 0) {
    wxString text = GetItemText(row, column);
    if (GetTextExtent(text).GetWidth() + kCellTextMargin > GetColumnWidth(column)) tip = text;
  }
  if (tip == GetToolTipText()) return;
  if (tip.empty())
    UnsetToolTip();
  else
    SetToolTip(tip);
}

std::string CEditListCtrl::Text(long row, int column) const {
  return GetItemText(row, column).utf8_string();
}

// A point of the list's client area, in the rows' own pixels (the scroll position counts in
// steps, not pixels).
int CEditListCtrl::ColumnAt(int x) const {
  int scrolled = 0;
  CalcUnscrolledPosition(0, 0, &scrolled, nullptr);
  int left = -scrolled;
  for (int column = 0; column < GetColumnCount(); ++column) {
    int width = GetColumnWidth(column);
    if (x >= left && x < left + width) return column;
    left += width;
  }
  return -1;
}

void CEditListCtrl::OnNMClick(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  long row = HitTest(event.GetPosition(), flags);
  if (row != wxNOT_FOUND)
    CallAfter([this, row, x = event.GetPosition().x] { OpenEditor(row, ColumnAt(x)); });
}

bool CEditListCtrl::OpenEditor(long row, int column) {
  if (column != editableColumn_ || row < 0 || row >= GetItemCount()) return false;
  wxRect cell;
  if (!GetSubItemRect(row, column, cell, wxLIST_RECT_LABEL)) return false;
  // The click that opens this cell took the focus from the last one: that edit ends first, with
  // its own row and text, whether or not its posted end has come yet.
  OnEndEdit();
  if (!editor_) editor_ = new CListEdit(*this);
  cell.y -= 2;
  cell.height += 2;
  editor_->SetSize(cell);
  std::string text = Text(row, column);
  editor_->ChangeValue(text == kClickToEdit ? wxString() : wxString::FromUTF8(text));
  editFileName_ = Text(row, 0);
  editing_ = true;
  ++edit_;
  editor_->Show();
  editor_->SetFocus();
  editor_->SetInsertionPointEnd();
  editor_->ShowPosition(editor_->GetLastPosition());
  return true;
}

// Enter: the editor goes, and with it the focus, so the edit ends as leaving the cell ends it.
void CEditListCtrl::FinishEdit() {
  if (!editing_ || !editor_ || !editor_->IsShown()) return;
  editor_->Hide();
  SetFocus();
  CallAfter([this, edit = edit_] { OnEndEdit(edit); });
}

void CEditListCtrl::OnEndEdit(unsigned edit) {
  if (!editing_ || !editor_ || edit != edit_) return;
  editing_ = false;
  editor_->Hide();
  if (editDone_) editDone_(editFileName_, editor_->GetValue().utf8_string());
}

void CEditListCtrl::CancelEdit() {
  editing_ = false;
  if (editor_) editor_->Hide();
}
