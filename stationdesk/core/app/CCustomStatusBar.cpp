#include "stationdesk/core/app/CCustomStatusBar.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "stationdesk/core/StationdeskIds.h"

namespace {

constexpr std::array<const char*, CCustomStatusBar::kIconPanes> kPaneTexts = {
    "Comm ", "GPS ", "Base ", "RTK ", "Wifi "};
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;
constexpr int kTextIndent = 22;

wxBitmap StatusIcon(PaneColour colour) {
  wxColour fill = colour == PaneColour::Green    ? wxColour(0, 176, 80)
                  : colour == PaneColour::Yellow ? wxColour(255, 210, 0)
                                                 : wxColour(220, 30, 30);
  wxBitmap bitmap(kIconWidth, kIconHeight);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxTRANSPARENT_BRUSH);
  dc.SetBrush(wxBrush(fill));
  dc.SetPen(wxPen(fill.ChangeLightness(70)));
  dc.DrawEllipse(1, 1, kIconWidth - 2, kIconHeight - 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

CCustomStatusBar::CCustomStatusBar(wxWindow* parent, int textPaneWidth)
    : wxStatusBar(parent, WxId(IDW_STATUS_BAR)) {
  int widths[kIconPanes + 1];
  for (int i = 0; i < kIconPanes; ++i) widths[i] = kIconPaneWidth;
  widths[kIconPanes] = -std::max(1, textPaneWidth);
  SetFieldsCount(kIconPanes + 1, widths);
  colours_.fill(PaneColour::Red);
  for (int i = 0; i < kIconPanes; ++i) {
    icons_[static_cast<size_t>(i)] =
        new wxStaticBitmap(this, wxID_ANY, StatusIcon(PaneColour::Red));
    SetStatusText(wxString(' ', kTextIndent / 4) + kPaneTexts[static_cast<size_t>(i)], i);
  }
  Bind(wxEVT_SIZE, &CCustomStatusBar::OnSize, this);
  PlaceIcons();
}

void CCustomStatusBar::SetColours(const LinkPaneColours& colours) {
  for (size_t i = 0; i < colours.size(); ++i)
    if (colours[i] != colours_[i]) icons_[i]->SetBitmap(StatusIcon(colours[i]));
  colours_ = colours;
}

void CCustomStatusBar::OnSize(wxSizeEvent& event) {
  PlaceIcons();
  event.Skip();
}

void CCustomStatusBar::PlaceIcons() {
  for (int i = 0; i < kIconPanes; ++i) {
    wxRect field;
    if (!GetFieldRect(i, field)) continue;
    icons_[static_cast<size_t>(i)]->Move(field.x + 2, field.y + (field.height - kIconHeight) / 2);
  }
}
