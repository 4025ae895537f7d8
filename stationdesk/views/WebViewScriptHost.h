#pragma once
// A web view as the script host of the page-script bridge: scripts are run one at a time, each
// after the previous one has come back, so they reach the page in the order they were queued and
// no caller waits inside a nested event loop.

#include <cstdint>
#include <deque>
#include <string>

#include "stationdesk/views/IScriptHost.h"

class wxWebView;
class wxWebViewEvent;

class WebViewScriptHost : public IScriptHost {
 public:
  explicit WebViewScriptHost(wxWebView& view);
  ~WebViewScriptHost() override;
  WebViewScriptHost(const WebViewScriptHost&) = delete;
  WebViewScriptHost& operator=(const WebViewScriptHost&) = delete;

  void RunScriptAsync(const std::string& script, Done done) override;
  // No script queued or running.
  bool Idle() const { return !running_ && queue_.empty(); }

 private:
  struct Pending {
    std::string script;
    Done done;
  };
  void RunNext();
  void OnScriptResult(wxWebViewEvent& event);

  wxWebView& view_;
  std::deque<Pending> queue_;
  bool running_ = false;
  Done current_;
  // Tells this host's results apart from those of other callers of the same view.
  uintptr_t sequence_ = 0;
};
