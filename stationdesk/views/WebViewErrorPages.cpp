#include "stationdesk/views/WebViewErrorPages.h"

#include <glib-object.h>
#include <wx/webview.h>

namespace {

// WebKit's "load-failed": true ends the signal before the engine's default handler, which shows
// the error page; the window library's own handler, connected first, has already reported it.
gboolean KeepErrorPageAway(GObject*, int, char*, GError*, gpointer) {
  return TRUE;
}

}  // namespace

void SuppressEngineErrorPages(wxWebView& view) {
  auto* native = static_cast<GObject*>(view.GetNativeBackend());
  if (native) g_signal_connect(native, "load-failed", G_CALLBACK(KeepErrorPageAway), nullptr);
}
