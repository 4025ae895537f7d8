#pragma once
// A page that fails to load is reported to the program (as the web view's error event) and not
// replaced by the engine's own error page, which would load after, and cancel, the program's
// next navigation.

class wxWebView;

void SuppressEngineErrorPages(wxWebView& view);
