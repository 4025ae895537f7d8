#pragma once
// Leaving a window without its OK, the same in every window of the suite: Escape, wherever the
// focus is inside the window, and the close box run the window's own cancel. A control that
// takes Escape itself keeps it (an open drop-down list closes first, as the toolkit does).

#include <functional>

class wxTopLevelWindow;

namespace platform {

// Escape anywhere in the window runs action. A window that comes to the front with the focus on
// nothing, or on a control disabled meanwhile, gives it to its first control that takes it, so
// that Escape (and every other key) reaches it.
void EscapeRuns(wxTopLevelWindow& window, std::function<void()> action);

// The focus moved to the window's first enabled control when it is on none of its controls or on
// one that is disabled or hidden now.
void KeepFocusUsable(wxTopLevelWindow& window);

// Escape anywhere in the window and its close box run cancel; the window library's own close is
// not done, so cancel decides whether the window hides, ends or asks first.
void DismissRuns(wxTopLevelWindow& window, std::function<void()> cancel);

}  // namespace platform
