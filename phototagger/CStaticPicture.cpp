#include "phototagger/CStaticPicture.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>

CStaticPicture::CStaticPicture(wxWindow* parent, int id, const wxSize& size,
                               std::function<std::string()> path)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_SIMPLE), path_(std::move(path)) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxImage::AddHandler(new wxTIFFHandler);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CStaticPicture::OnPaint, this);
}

void CStaticPicture::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  const std::string path = path_ ? path_() : std::string();
  if (path != loadedPath_) {
    loadedPath_ = path;
    wxLogNull quiet;  // a raw picture is no error worth a log window
    image_ = path.empty() ? wxImage() : wxImage(wxString::FromUTF8(path));
  }
  shows_ = image_.IsOk() && size.x > 0 && size.y > 0;
  if (shows_) {
    dc.DrawBitmap(wxBitmap(image_.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL)), 0, 0);
    return;
  }
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (path.empty()) return;
  const wxString text = "Unknown Picture";
  const wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
}
