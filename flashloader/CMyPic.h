#pragma once
// The picture at the top of page 1 with the text "Version:3.1" over it.

#include <wx/panel.h>

namespace flashloader {

class CMyPic : public wxPanel {
 public:
  CMyPic(wxWindow* parent, wxWindowID id);

 private:
  void OnPaint(wxPaintEvent& event);
};

}  // namespace flashloader
