#include "stationdesk/config/CMyPic.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace {

void Arrow(wxDC& dc, wxPoint from, wxPoint to, const wxString& label, wxPoint labelAt) {
  dc.DrawLine(from, to);
  for (wxPoint end : {from, to}) dc.DrawCircle(end, 3);
  dc.DrawText(label, labelAt);
}

}  // namespace

CMyPic::CMyPic(wxWindow* parent, int id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size), drawing_(AntennaDrawing()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMyPic::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Refresh();
    event.Skip();
  });
}

// The receiver maker's picture is not shipped; this drawing shows the same measures.
wxBitmap CMyPic::AntennaDrawing() {
  wxBitmap bitmap(kWidth, kHeight);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(*wxBLACK, 2));
  dc.SetBrush(wxBrush(wxColour(200, 210, 230)));
  // Radome, body with its notch, and the pole on the ground mark.
  dc.DrawEllipticArc(170, 60, 260, 110, 0, 180);
  dc.DrawRectangle(170, 115, 260, 60);
  dc.DrawRectangle(290, 175, 20, 170);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawLine(150, 345, 450, 345);
  dc.DrawLine(300, 345, 300, 360);
  dc.SetPen(wxPen(wxColour(200, 0, 0), 1, wxPENSTYLE_SHORT_DASH));
  dc.DrawLine(150, 100, 450, 100);
  dc.SetPen(wxPen(wxColour(0, 0, 160), 1));
  dc.SetTextForeground(wxColour(0, 0, 160));
  Arrow(dc, {300, 40}, {430, 40}, "Radius", {340, 18});
  Arrow(dc, {470, 175}, {470, 100}, "Phase Center", {480, 128});
  Arrow(dc, {470, 175}, {470, 150}, "Notch Height", {480, 155});
  Arrow(dc, {120, 175}, {120, 345}, "DH(ARP)", {30, 250});
  Arrow(dc, {430, 150}, {300, 345}, "SL(Notch)", {380, 270});
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

void CMyPic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  int width = GetClientSize().GetWidth();
  if (width <= 0) return;
  wxImage image = drawing_.ConvertToImage().Scale(width, std::max(1, width * kHeight / kWidth),
                                                  wxIMAGE_QUALITY_HIGH);
  dc.DrawBitmap(wxBitmap(image), 0, 0);
}
