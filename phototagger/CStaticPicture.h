#pragma once
// The picture preview: paints the picture whose path its dialog shows, stretched to the
// control, or "Unknown Picture" on white when the picture cannot be read (raw formats).

#include <wx/image.h>
#include <wx/panel.h>

#include <functional>
#include <string>

class CStaticPicture : public wxPanel {
 public:
  CStaticPicture(wxWindow* parent, int id, const wxSize& size, std::function<std::string()> path);

 private:
  void OnPaint(wxPaintEvent& event);

  std::function<std::string()> path_;
  std::string loadedPath_;
  wxImage image_;
  bool shows_ = false;
};
