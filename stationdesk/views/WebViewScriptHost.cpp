#include "stationdesk/views/WebViewScriptHost.h"

#include <wx/webview.h>

WebViewScriptHost::WebViewScriptHost(wxWebView& view) : view_(view) {
  view_.Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &WebViewScriptHost::OnScriptResult, this);
}

WebViewScriptHost::~WebViewScriptHost() {
  view_.Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &WebViewScriptHost::OnScriptResult, this);
}

void WebViewScriptHost::RunScriptAsync(const std::string& script, Done done) {
  queue_.push_back({script, std::move(done)});
  if (!running_) RunNext();
}

void WebViewScriptHost::RunNext() {
  if (queue_.empty()) return;
  Pending next = std::move(queue_.front());
  queue_.pop_front();
  running_ = true;
  current_ = std::move(next.done);
  ++sequence_;
  view_.RunScriptAsync(wxString::FromUTF8(next.script), reinterpret_cast<void*>(sequence_));
}

void WebViewScriptHost::OnScriptResult(wxWebViewEvent& event) {
  if (!running_ || event.GetClientData() != reinterpret_cast<void*>(sequence_)) {
    event.Skip();
    return;
  }
  running_ = false;
  Done done = std::move(current_);
  current_ = nullptr;
  std::string text = event.GetString().utf8_string();
  if (done) done(!event.IsError(), text);
  if (!running_) RunNext();
}
