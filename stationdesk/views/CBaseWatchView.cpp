#include "stationdesk/views/CBaseWatchView.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>

CBaseWatchView::CBaseWatchView(wxWindow* parent, const WatchPaneContext& context, WatchPane pane,
                               std::vector<CornerBox> boxes)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 300), wxFULL_REPAINT_ON_RESIZE),
      context_(context),
      bridge_(*this),
      pane_(pane),
      boxes_(std::move(boxes)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_PAINT, &CBaseWatchView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CBaseWatchView::OnLeftDown, this);
  // The link threads' repaint requests arrive here and are carried out on this thread.
  // A picture that did not change is not painted again.
  bridge_.Register(WxLinkSink::kRepaintPaneMessage, [this](platform::Message&) -> intptr_t {
    context_.sink.RepaintTaken(pane_);
    if (PictureChanged() || BoxesChanged()) Refresh(false);
    return 0;
  });
  context_.sink.SetPaneTarget(pane_, bridge_.GetTarget());
}

CBaseWatchView::~CBaseWatchView() {
  context_.sink.RemovePaneTarget(pane_);
}

void CBaseWatchView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize client = GetClientSize();
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  const int top = PictureTop();
  const wxSize picture(client.GetWidth(), PictureHeight(client.GetHeight() - top));
  cairo_surface_t* kept = canvas_.Surface();
  const bool sameSize = kept && cairo_image_surface_get_width(kept) == picture.GetWidth() &&
                        cairo_image_surface_get_height(kept) == picture.GetHeight();
  dc.SetDeviceOrigin(0, top);
  if (sameSize && !PictureChanged()) {
    if (!keptBitmap_.IsOk()) keptBitmap_ = wxBitmap(platform::CairoCanvas::ToImage(kept));
    dc.DrawBitmap(keptBitmap_, 0, 0, false);
  } else {
    keptBitmap_ = wxBitmap();
    canvas_.Paint(dc, picture, [this](cairo_t* cr, int w, int h) { DrawPicture(cr, w, h); });
    ++paints_;
    PictureDrawn();
  }
  dc.SetDeviceOrigin(0, 0);
  DrawBoxes(dc);
}

bool CBaseWatchView::BoxesChanged() const {
  if (drawnBoxes_.size() != boxes_.size()) return true;
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i].flag->load() != drawnBoxes_[i]) return true;
  return false;
}

void CBaseWatchView::DrawBoxes(wxDC& dc) {
  drawnBoxes_.clear();
  for (const CornerBox& box : boxes_) drawnBoxes_.push_back(box.flag->load());
  const int bottom = GetClientSize().GetHeight();
  for (size_t i = 0; i < boxes_.size() && i < 2; ++i)
    dc.DrawBitmap(CornerBoxBitmap(drawnBoxes_[i]), kCornerBoxLeft[i], bottom - kCornerBoxSize);
}

// The desktop theme draws a check box from its vector images, which costs more than the rest of
// a pane's paint: each state is drawn once and kept.
const wxBitmap& CBaseWatchView::CornerBoxBitmap(bool checked) {
  wxBitmap& kept = boxBitmaps_[checked ? 1 : 0];
  if (kept.IsOk()) return kept;
  kept.Create(kCornerBoxSize, kCornerBoxSize);
  wxMemoryDC dc(kept);
  const wxRect rect(0, 0, kCornerBoxSize, kCornerBoxSize);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxGREY_PEN);
  dc.DrawRectangle(rect);
  const int flags = checked ? static_cast<int>(wxCONTROL_CHECKED) : 0;
  wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(rect).Deflate(4), flags);
  dc.SelectObject(wxNullBitmap);
  return kept;
}

void CBaseWatchView::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (!BoxesActive()) return;
  const int box = HitCornerBox(event.GetX(), event.GetY(), GetClientSize().GetHeight());
  if (box == 0 || static_cast<size_t>(box) > boxes_.size()) return;
  if (!context_.serialOpen || !context_.serialOpen()) return;
  context_.send(CornerBoxCommand(boxes_[static_cast<size_t>(box) - 1]));
}
