#pragma once
// Where a window of the suite opens, the same in every program, with or without a window
// manager: at the place asked, at its first opening too, above its owner and with the keyboard.

#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;
class wxWindow;

namespace platform {

// Where a window's top left goes, asked each time it is placed (its owner may still be settling).
using PlaceOf = std::function<wxPoint(const wxTopLevelWindow& window)>;

// Shows the window with its top left at the place. The place is asked before the window is
// mapped (a window manager puts a new window where it was asked, not where it likes) and again
// once it is on the screen (its owner, mapped just before, may have been placed and sized since);
// then the window is raised and given the keyboard, as a window manager may not do for a window
// mapped beside its busy owner and a bare display never does.
void ShowAt(wxTopLevelWindow& window, PlaceOf place);

// Shows a modeless window over the top-level window that owns it (centred on it, wholly on the
// owner's screen), above it and with the keyboard; a window already shown is only raised.
void ShowOverOwner(wxTopLevelWindow& window);

// Runs action once a window just shown is on the screen (after its first paint); never after the
// window is gone.
void WhenOnScreen(wxWindow& window, std::function<void()> action);

}  // namespace platform
