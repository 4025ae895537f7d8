#pragma once
// Leaving a window without its OK, the same in every window of the suite: Escape, wherever the
// focus is inside the window, and the close box run the window's own cancel. A control that
// takes Escape itself keeps it (an open drop-down list closes first, as the toolkit does).

#include <functional>

class wxTopLevelWindow;

namespace platform {

// Escape anywhere in the window runs action.
void EscapeRuns(wxTopLevelWindow& window, std::function<void()> action);

// Escape anywhere in the window and its close box run cancel; the window library's own close is
// not done, so cancel decides whether the window hides, ends or asks first.
void DismissRuns(wxTopLevelWindow& window, std::function<void()> cancel);

}  // namespace platform
