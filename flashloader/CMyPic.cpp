/*
 * Paints a blue gradient banner with a version text near its lower left corner, redrawn in full on
 * each paint event from the control's present size.
 */
#include "flashloader/CMyPic.h"

#include <wx/dcbuffer.h>

namespace flashloader {

namespace {
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 222;
}  // namespace

CMyPic::CMyPic(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, 120)) {
  // wxAutoBufferedPaintDC needs this style; no separate erase takes place, so OnPaint must clear
  // the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMyPic::OnPaint, this);
}

// The picture keeps its 400 x 222 proportions at the control's height, centred.
void CMyPic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(GetParent()->GetBackgroundColour());
  dc.Clear();
  const int height = size.y;
  // Multiplying first keeps the ratio in whole numbers: a height of 120 gives 120 * 400 / 222 =
  // 216, where 400 / 222 alone would be 1.
  const int width = height * kPictureWidth / kPictureHeight;
  const int left = (size.x - width) / 2;
  dc.GradientFillLinear(wxRect(left, 0, width, height), wxColour(20, 60, 120),
                        wxColour(90, 150, 210), wxSOUTH);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxWHITE);
  dc.DrawText("Version:3.1", left + 8, height - dc.GetCharHeight() - 6);
}

}  // namespace flashloader
