#pragma once
// Finds the windows of a window tree that carry a stock command id, which the window library's
// own update handlers would enable and disable behind the program's back. A button may carry one
// by intent (OK, Cancel): buttons are left out.

#include <string>
#include <vector>

class wxWindow;

namespace platform {

// One line per offending window: its class, id and label, and the title of its top window.
std::vector<std::string> StockIdWindows(const wxWindow& top);

}  // namespace platform
