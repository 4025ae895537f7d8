#pragma once
// The status bar: five link icons ("Comm ", "GPS ", "Base ", "RTK ", "Wifi ") and a stretching
// text pane for the link's status text.

#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include <array>

#include "stationdesk/core/app/StatusTexts.h"

class CCustomStatusBar : public wxStatusBar {
 public:
  static constexpr int kIconPanes = 5;
  static constexpr int kIconPaneWidth = 78;

  explicit CCustomStatusBar(wxWindow* parent, int textPaneWidth = 500);

  void SetColours(const LinkPaneColours& colours);
  const LinkPaneColours& Colours() const { return colours_; }

 private:
  void OnSize(wxSizeEvent& event);
  void PlaceIcons();

  LinkPaneColours colours_{};
  std::array<wxStaticBitmap*, kIconPanes> icons_{};
};
