#include "stationdesk/core/app/COutputList.h"

#include <wx/settings.h>

#include <algorithm>

COutputList::COutputList(wxWindow* parent, int id, size_t limit)
    : wxListCtrl(
          parent, id, wxDefaultPosition, wxDefaultSize,
          wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxHSCROLL | wxVSCROLL),
      store_(limit) {
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  AppendColumn("", wxLIST_FORMAT_LEFT, 400);
  Bind(wxEVT_LEFT_DOWN, &COutputList::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &COutputList::OnLeftUp, this);
  Bind(wxEVT_RIGHT_UP, &COutputList::OnRightUp, this);
}

void COutputList::AddLine(std::string line, bool autoScroll) {
  WidenFor(line);
  if (store_.Append(std::move(line))) {
    ClearLines();
    return;
  }
  scrollToEnd_ = autoScroll;
  if (batchDepth_ == 0) ShowLines();
}

void COutputList::EndBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) ShowLines();
}

void COutputList::ShowLines() {
  auto count = static_cast<long>(store_.Size());
  if (GetItemCount() == count) return;
  SetItemCount(count);
  if (scrollToEnd_ && followLines_ && count > 0) EnsureVisible(count - 1);
  // A list whose lines changed skips every paint until it has laid them out again, which it
  // does only when the event loop next idles: paints before that would show it blank.
  OnInternalIdle();
}

void COutputList::ClearLines() {
  store_.Clear();
  longestLine_ = 0;
  SetItemCount(0);
  SetColumnWidth(0, 400);
  Refresh();
}

std::string COutputList::SelectedLine() const {
  long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (item < 0 || static_cast<size_t>(item) >= store_.Size()) return {};
  return store_.Line(static_cast<size_t>(item));
}

wxString COutputList::OnGetItemText(long item, long) const {
  if (item < 0 || static_cast<size_t>(item) >= store_.Size()) return {};
  return wxString::FromUTF8(store_.Line(static_cast<size_t>(item)));
}

// Only a line longer than any so far is measured, so the extent grows without measuring them all.
void COutputList::WidenFor(const std::string& line) {
  if (line.size() <= longestLine_) return;
  longestLine_ = line.size();
  wxString text = wxString::FromUTF8(line);
  int width =
      std::max(GetTextExtent(text).GetWidth(), GetCharWidth() * static_cast<int>(text.length())) +
      3;
  if (width > GetColumnWidth(0)) SetColumnWidth(0, width);
}

void COutputList::OnLeftDown(wxMouseEvent& event) {
  followLines_ = false;
  event.Skip();
}

void COutputList::OnLeftUp(wxMouseEvent& event) {
  followLines_ = true;
  event.Skip();
}

void COutputList::OnRightUp(wxMouseEvent& event) {
  if (onContextMenu) onContextMenu(event.GetPosition());
}
