#pragma once
// A map control: the web view that shows one of the map pages beside the program, with the
// script host the page bridge calls through. Without a web engine it is an empty panel.

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>

#include "stationdesk/views/CWebPage.h"

class WebViewScriptHost;
class wxWebView;
class wxWebViewEvent;

class CWeb : public wxPanel {
 public:
  CWeb(wxWindow* parent, int id, const wxSize& size);
  ~CWeb() override;

  // Shows the page; the page is handed to Page() once it has loaded and its name is one of
  // the map pages.
  void Navigate(const std::string& path);
  bool Loaded() const { return loaded_; }
  // No page call queued or running.
  bool Idle() const;
  CWebPage& Page() { return page_; }
  wxWebView* View() const { return view_; }
  void SetLoadedHandler(std::function<void()> handler) { onLoaded_ = std::move(handler); }

 private:
  void OnLoaded(wxWebViewEvent& event);

  wxWebView* view_ = nullptr;
  std::unique_ptr<WebViewScriptHost> host_;
  CWebPage page_;
  bool loaded_ = false;
  std::function<void()> onLoaded_;
};

// The two map pages of the program folder: the China service's or the standard one.
std::string MapPagePath(const std::string& programFolder, bool chinaMap);
