#pragma once
// A one-column list without a header whose rows show a tool tip: the row's own tip text when it
// has one, else the row's text.

#include <wx/listctrl.h>

#include <string>
#include <vector>

class CListCtrl_ToolTipCtrl : public wxListCtrl {
 public:
  static constexpr size_t kTipChars = 80;

  CListCtrl_ToolTipCtrl(wxWindow* parent, int id);

  long AppendRow(const std::string& text, const std::string& tip = "");
  void DeleteRow(long row);
  void DeleteAllRows();
  std::string RowText(long row) const;
  // What the tip of a row says (at most kTipChars characters); empty: no tip.
  wxString TipAt(long row) const;

 private:
  void OnMotion(wxMouseEvent& event);

  std::vector<std::string> tips_;
};
