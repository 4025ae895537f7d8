#include "stationdesk/core/app/DockPaintFilter.h"

#include <wx/dcclient.h>
#include <wx/region.h>

#include <cairo.h>

#include <cmath>

DockPaintFilter::DockPaintFilter(wxAuiManager& docks) : docks_(docks) {
  Bind(wxEVT_PAINT, &DockPaintFilter::OnPaint, this);
}

void DockPaintFilter::OnPaint(wxPaintEvent& event) {
  if (!UpdateLiesUnderPanes()) {
    event.Skip();
    return;
  }
  wxPaintDC finished(docks_.GetManagedWindow());
}

namespace {

// The update region the window library gives is the box around the painted parts; two panes
// painted together would take in the caption between them. The paint's clip has the parts.
wxRegion PaintedRegion(wxWindow& window) {
  cairo_t* paint = window.GTKPaintContext();
  if (!paint) return window.GetUpdateRegion();
  cairo_rectangle_list_t* parts = cairo_copy_clip_rectangle_list(paint);
  wxRegion painted;
  if (parts->status != CAIRO_STATUS_SUCCESS) painted = window.GetUpdateRegion();
  for (int i = 0; parts->status == CAIRO_STATUS_SUCCESS && i < parts->num_rectangles; ++i) {
    const cairo_rectangle_t& part = parts->rectangles[i];
    const int left = static_cast<int>(std::floor(part.x)),
              top = static_cast<int>(std::floor(part.y));
    painted.Union(left, top, static_cast<int>(std::ceil(part.x + part.width)) - left,
                  static_cast<int>(std::ceil(part.y + part.height)) - top);
  }
  cairo_rectangle_list_destroy(parts);
  return painted;
}

}  // namespace

bool DockPaintFilter::UpdateLiesUnderPanes() const {
  wxWindow* frame = docks_.GetManagedWindow();
  wxRegion uncovered = PaintedRegion(*frame);
  wxAuiPaneInfoArray& panes = docks_.GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); ++i) {
    const wxAuiPaneInfo& pane = panes.Item(i);
    if (!pane.IsShown() || pane.IsFloating() || !pane.window) continue;
    if (pane.window->GetParent() != frame || !pane.window->IsShown()) continue;
    uncovered.Subtract(pane.window->GetRect());
  }
  return uncovered.IsEmpty();
}
