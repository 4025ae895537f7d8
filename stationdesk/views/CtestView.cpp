#include "stationdesk/views/CtestView.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/uri.h>
#include <wx/webview.h>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/MapMarkRecord.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/views/MapSettings.h"
#include "stationdesk/views/WebViewErrorPages.h"
#include "stationdesk/views/WebViewScriptHost.h"

namespace {

constexpr const char* kStartPage = "welcome.html";
constexpr const char* kBaiduPage = "baidudemo.html";
constexpr const char* kGooglePageInternational = "googlestandard.html";
constexpr const char* kGooglePageChina = "anothergoogle.html";

void PostOutput(WxLinkSink& sink, OutputKind kind, std::string text) {
  LinkMessage message =
      MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT, static_cast<int64_t>(kind));
  message.payload = MakePayload(std::move(text));
  sink.Post(std::move(message));
}

// Unescaped, so the engine's spelling of a URL compares with ours.
wxString Comparable(const wxString& url) {
  return wxURI::Unescape(url);
}

}  // namespace

CtestView::CtestView(wxWindow* parent, WxLinkSink& sink, const MapSettings& map,
                     std::string mapFolder)
    : wxPanel(parent, wxID_ANY),
      sink_(sink),
      map_(map),
      mapFolder_(std::move(mapFolder)),
      doc_(map) {
  web_ = wxWebView::New(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (web_) {
    sizer->Add(web_, 1, wxEXPAND);
    SuppressEngineErrorPages(*web_);
    host_ = std::make_unique<WebViewScriptHost>(*web_);
    web_->Bind(wxEVT_WEBVIEW_LOADED, &CtestView::OnDocumentComplete, this);
    web_->Bind(wxEVT_WEBVIEW_ERROR, &CtestView::OnLoadError, this);
  }
  SetSizer(sizer);
  RegisterMessages();
}

CtestView::~CtestView() {
  sink_.RemoveTarget(LinkTarget::MapView);
  bridge_.reset();
  doc_.page.ReleaseDocument();
  host_.reset();
}

void CtestView::RegisterMessages() {
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_POSITION_UPDATE, [this](platform::Message& message) -> intptr_t {
    LinkMessage* link = LinkMessageOf(message);
    const MapTrackData* fix = link ? link->PayloadAs<MapTrackData>() : nullptr;
    return fix ? OnPositionUpdate(*fix) : 0;
  });
  bridge_->Register(WM_MAP_CLEAR, [this](platform::Message&) -> intptr_t { return OnMapClear(); });
  bridge_->Register(WM_MAP_MARK_POINT, [this](platform::Message& message) -> intptr_t {
    LinkMessage* link = LinkMessageOf(message);
    if (!link) return 0;
    const auto* mark = static_cast<const MapMarkRecord*>(link->shared);
    return OnMapMarkPoint(static_cast<int>(link->wParam), mark ? mark->latitude : 0,
                          mark ? mark->longitude : 0);
  });
  bridge_->Register(WM_MAP_CLEAR_MARKS,
                    [this](platform::Message&) -> intptr_t { return OnMapClearMarks(); });
  sink_.SetTarget(LinkTarget::MapView, bridge_->GetTarget());
}

void CtestView::OnInitialUpdate() {
  Navigate(kStartPage);
}

// Each navigation gets its own query, so the page is read afresh and never from the cache.
void CtestView::Navigate(const char* page) {
  if (!web_) return;
  pagePath_ = platform::JoinPath(mapFolder_, page);
  wxFileName file(wxString::FromUTF8(pagePath_));
  pageUrl_ = wxFileName::FileNameToURL(file) + wxString::Format("?load=%u", ++navigations_);
  web_->LoadURL(pageUrl_);
}

bool CtestView::IsCurrentPage(const wxString& url) const {
  return !pageUrl_.empty() && Comparable(url) == Comparable(pageUrl_);
}

void CtestView::ChooseMap(MapKind kind, const char* page) {
  if (!doc_.pageLoaded && kind_ != MapNone) {
    platform::MessageBox(this, "Loading..., Please try again after some time.", "",
                         platform::MB_OK);
    return;
  }
  doc_.pageLoaded = false;
  doc_.fitPending = true;
  kind_ = kind;
  googleChecked_ = kind == MapGoogle;
  baiduChecked_ = kind == MapBaidu;
  Navigate(page);
}

void CtestView::ReloadMarkerImages() {
  ++imageVersion_;
  CallDotImages();
}

void CtestView::CallDotImages() {
  if (imageVersion_ == 0 || !doc_.pageLoaded || (doc_.kind != MapBaidu && doc_.kind != MapGoogle))
    return;
  doc_.page.CallScriptFunction("reloadDotImages", {std::to_string(imageVersion_)});
}

void CtestView::OnGoogleMap() {
  ChooseMap(MapGoogle, map_.chinaDomain ? kGooglePageChina : kGooglePageInternational);
}

void CtestView::OnBaiduMap() {
  ChooseMap(MapBaidu, kBaiduPage);
}

void CtestView::OnDocumentComplete(wxWebViewEvent& event) {
  // The engine also reports earlier loads that a newer one replaced.
  if (!IsCurrentPage(event.GetURL())) return;
  doc_.kind = kind_;
  doc_.page.SetDocument(host_.get());
  doc_.pageLoaded = true;
  // The engine may still hold the images of before a colour change.
  CallDotImages();
}

// A page that cannot load ends the loading: the view is back on no map, so the next choice is
// taken, and the bridge has no page to call.
void CtestView::OnLoadError(wxWebViewEvent& event) {
  if (!IsCurrentPage(event.GetURL())) return;
  PostOutput(sink_, OutputKind::Log,
             platform::Format("Map page %s not loaded: %s\r\n", pagePath_.c_str(),
                              event.GetString().utf8_string().c_str()));
  // The engine may go on to show its own error page under the same address: not a map.
  pageUrl_.clear();
  doc_.page.ReleaseDocument();
  doc_.pageLoaded = false;
  doc_.kind = MapNone;
  kind_ = MapNone;
  googleChecked_ = false;
  baiduChecked_ = false;
}

intptr_t CtestView::OnPositionUpdate(const MapTrackData& record) {
  if (fixHandler_) fixHandler_(record);
  PostOutput(
      sink_, OutputKind::TrackInfo,
      platform::Format("%.12f %.12f %.3f", record.latitude, record.longitude, record.height));
  if (kind_ == MapNone || !doc_.pageLoaded) return 0;
  MapTrackData copy = record;
  doc_.AddTrackPoint(copy);
  return 0;
}

intptr_t CtestView::OnMapClear() {
  doc_.ClearDots();
  return 0;
}

intptr_t CtestView::OnMapMarkPoint(int id, double latitude, double longitude) {
  doc_.MarkSelectPoint(latitude, longitude, id);
  return 0;
}

intptr_t CtestView::OnMapClearMarks() {
  if (doc_.kind == MapNone) {
    platform::MessageBox(this, "Please load map.", "", platform::MB_OK);
    return -1;
  }
  if (!doc_.pageLoaded || (doc_.kind != MapBaidu && doc_.kind != MapGoogle)) return 0;
  return doc_.page.CallScriptFunction("clearMarkPos") ? 1 : 0;
}
