#pragma once
// How the X server stacks the program's top-level windows, bottom to top, with or without a
// window manager: a manager names its clients' order on the root window; without one the root's
// children are the windows themselves.

#include <wx/toplevel.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace stacking {

// The toolkit's calls, looked up in the running program (its headers are not installed).
template <typename Function>
Function Toolkit(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

inline Window XWindowOf(wxTopLevelWindow& window) {
  auto windowOf = Toolkit<void* (*)(void*)>("gtk_widget_get_window");
  auto xidOf = Toolkit<Window (*)(void*)>("gdk_x11_window_get_xid");
  if (!windowOf || !xidOf) return 0;
  void* gdk = windowOf(window.GetHandle());
  return gdk ? xidOf(gdk) : 0;
}

inline std::vector<Window> BottomToTop() {
  auto defaultDisplay = Toolkit<void* (*)()>("gdk_display_get_default");
  auto xDisplayOf = Toolkit<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
  std::vector<Window> order;
  if (!defaultDisplay || !xDisplayOf) return order;
  Display* display = xDisplayOf(defaultDisplay());
  Window root = DefaultRootWindow(display);
  Atom managed = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True);
  if (managed != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, managed, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      auto* windows = reinterpret_cast<Window*>(data);
      order.assign(windows, windows + count);
      XFree(data);
      if (!order.empty()) return order;
    }
  }
  Window rootBack = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootBack, &parent, &children, &count) && children) {
    order.assign(children, children + count);
    XFree(children);
  }
  return order;
}

// True when both are stacked and `upper` is above `lower`.
inline bool StackedAbove(wxTopLevelWindow& upper, wxTopLevelWindow& lower) {
  const std::vector<Window> order = BottomToTop();
  auto up = std::find(order.begin(), order.end(), XWindowOf(upper));
  auto low = std::find(order.begin(), order.end(), XWindowOf(lower));
  return up != order.end() && low != order.end() && up > low;
}

}  // namespace stacking
