#pragma once
// The map view, the main window's central pane: a web view showing the map pages of the map
// folder, with the document that draws the receiver's track on them. It takes the positions,
// base-station marks and clear requests as messages and the map choices from the main frame.

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/MessageBridge.h"
#include "stationdesk/views/CtestDoc.h"

class WebViewScriptHost;
class WxLinkSink;
class wxWebView;
class wxWebViewEvent;
struct MapTrackData;

class CtestView : public wxPanel {
 public:
  CtestView(wxWindow* parent, WxLinkSink& sink, const MapSettings& map, std::string mapFolder);
  ~CtestView() override;

  // Shows the start page.
  void OnInitialUpdate();
  // "Google Map(&G)" and "Baidu Map(&B)".
  void OnGoogleMap();
  // The preferences rewrote the track-dot images: the page reads them again.
  void ReloadMarkerImages();
  void OnBaiduMap();
  bool GoogleChecked() const { return googleChecked_; }
  bool BaiduChecked() const { return baiduChecked_; }
  // Every valid fix goes here first, for the position averaging.
  void SetPositionFixHandler(std::function<void(const MapTrackData&)> handler) {
    fixHandler_ = std::move(handler);
  }

  // The window messages.
  intptr_t OnPositionUpdate(const MapTrackData& record);
  intptr_t OnMapClear();
  intptr_t OnMapMarkPoint(int id, double latitude, double longitude);
  intptr_t OnMapClearMarks();

  // The kind of the last page asked for.
  MapKind Kind() const { return kind_; }
  CtestDoc& Document() { return doc_; }
  wxWebView* WebView() { return web_; }
  WebViewScriptHost* ScriptHost() { return host_.get(); }
  // The page being loaded or shown.
  const wxString& PageUrl() const { return pageUrl_; }

 private:
  void CallDotImages();
  void ChooseMap(MapKind kind, const char* page);
  void Navigate(const char* page);
  void RegisterMessages();
  void OnDocumentComplete(wxWebViewEvent& event);
  void OnLoadError(wxWebViewEvent& event);
  bool IsCurrentPage(const wxString& url) const;

  WxLinkSink& sink_;
  const MapSettings& map_;
  const std::string mapFolder_;
  CtestDoc doc_;
  wxWebView* web_ = nullptr;
  std::unique_ptr<WebViewScriptHost> host_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  MapKind kind_ = MapNone;
  bool googleChecked_ = false;
  bool baiduChecked_ = false;
  std::function<void(const MapTrackData&)> fixHandler_;
  wxString pageUrl_;
  std::string pagePath_;
  unsigned navigations_ = 0;
  unsigned imageVersion_ = 0;
};
