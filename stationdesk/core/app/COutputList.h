#pragma once
// One tab of the output pane: a virtual list over its line store, so that a tab at its limit of
// tens of thousands of lines costs no more to show than a short one.

#include <wx/listctrl.h>

#include <functional>
#include <string>

#include "stationdesk/core/app/OutputLineStore.h"

class COutputList : public wxListCtrl {
 public:
  COutputList(wxWindow* parent, int id, size_t limit);

  // Appends; scrolls to the end when autoScroll and the list follows; empties the tab at its
  // limit. Inside a batch the lines are shown together when it ends.
  void AddLine(std::string line, bool autoScroll);
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void ClearLines();
  const OutputLineStore& Store() const { return store_; }
  void SetLimit(size_t limit) { store_.SetLimit(limit); }
  bool FollowLines() const { return followLines_; }
  // The selected line, or empty.
  std::string SelectedLine() const;

  std::function<void(const wxPoint&)> onContextMenu;

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void WidenFor(const std::string& line);
  void ShowLines();

  OutputLineStore store_;
  bool followLines_ = true;
  size_t longestLine_ = 0;
  int batchDepth_ = 0;
  bool scrollToEnd_ = false;
};
