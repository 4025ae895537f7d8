#pragma once
// The antenna drawing of the antenna dialog, stretched to the control's width with its own
// proportions (630 x 444).

#include <wx/bitmap.h>
#include <wx/window.h>

class CMyPic : public wxWindow {
 public:
  static constexpr int kWidth = 630;
  static constexpr int kHeight = 444;

  CMyPic(wxWindow* parent, int id, const wxSize& size);
  // The drawing of the antenna and its heights, at its own size.
  static wxBitmap AntennaDrawing();

 private:
  void OnPaint(wxPaintEvent& event);

  wxBitmap drawing_;
};
