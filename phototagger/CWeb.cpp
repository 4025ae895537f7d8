#include "phototagger/CWeb.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/views/WebViewScriptHost.h"

CWeb::CWeb(wxWindow* parent, int id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;
  view_ = wxWebView::New(this, wxID_ANY);
  if (!view_) return;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);
  host_ = std::make_unique<WebViewScriptHost>(*view_);
  view_->Bind(wxEVT_WEBVIEW_LOADED, &CWeb::OnLoaded, this);
}

CWeb::~CWeb() {
  page_.ReleaseDocument();
  host_.reset();
}

void CWeb::Navigate(const std::string& path) {
  loaded_ = false;
  page_.ReleaseDocument();
  if (view_) view_->LoadURL(wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(path))));
}

void CWeb::OnLoaded(wxWebViewEvent& event) {
  const std::string url = event.GetURL().utf8_string();
  if (!platform::EndsWithNoCase(url, "anothergoogle.html") &&
      !platform::EndsWithNoCase(url, "googlestandard.html"))
    return;
  page_.SetDocument(host_.get());
  loaded_ = true;
  if (onLoaded_) onLoaded_();
}

bool CWeb::Idle() const {
  return !host_ || host_->Idle();
}

std::string MapPagePath(const std::string& programFolder, bool chinaMap) {
  return platform::JoinPath(platform::JoinPath(programFolder, "map"),
                            chinaMap ? "anothergoogle.html" : "googlestandard.html");
}
