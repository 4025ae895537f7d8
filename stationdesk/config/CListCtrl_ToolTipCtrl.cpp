#include "stationdesk/config/CListCtrl_ToolTipCtrl.h"

#include <wx/tooltip.h>

#include <algorithm>

CListCtrl_ToolTipCtrl::CListCtrl_ToolTipCtrl(wxWindow* parent, int id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(220, 180),
                 wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS) {
  AppendColumn("", wxLIST_FORMAT_LEFT, 210);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    SetColumnWidth(0, std::max(40, GetClientSize().GetWidth() - 4));
    event.Skip();
  });
  Bind(wxEVT_MOTION, &CListCtrl_ToolTipCtrl::OnMotion, this);
}

long CListCtrl_ToolTipCtrl::AppendRow(const std::string& text, const std::string& tip) {
  long row = InsertItem(GetItemCount(), wxString::FromUTF8(text));
  tips_.insert(tips_.begin() + row, tip);
  return row;
}

void CListCtrl_ToolTipCtrl::DeleteRow(long row) {
  if (row < 0 || row >= GetItemCount()) return;
  DeleteItem(row);
  tips_.erase(tips_.begin() + row);
}

void CListCtrl_ToolTipCtrl::DeleteAllRows() {
  DeleteAllItems();
  tips_.clear();
}

std::string CListCtrl_ToolTipCtrl::RowText(long row) const {
  return GetItemText(row).utf8_string();
}

wxString CListCtrl_ToolTipCtrl::TipAt(long row) const {
  if (row < 0 || row >= GetItemCount()) return {};
  const std::string& tip = tips_[static_cast<size_t>(row)];
  wxString text = tip.empty() ? GetItemText(row) : wxString::FromUTF8(tip);
  return text.Left(kTipChars);
}

void CListCtrl_ToolTipCtrl::OnMotion(wxMouseEvent& event) {
  int flags = 0;
  wxString tip = TipAt(HitTest(event.GetPosition(), flags));
  if (tip.empty())
    UnsetToolTip();
  else if (!GetToolTip() || GetToolTip()->GetTip() != tip)
    SetToolTip(tip);
  event.Skip();
}
