#include "platform/WindowPlacement.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>

namespace platform {
namespace {

// Waits for the first paint of the window or of a window inside it (the frame's own paint may be
// taken by its docking manager): it is painted once the server has really mapped it, and with a
// window manager once that has placed it (the toolkit calls a window mapped as soon as it asked
// for the map). The window's end drops the wait.
class FirstPaintWatch : public wxEventFilter {
 public:
  FirstPaintWatch(wxWindow& window, std::function<void()> action)
      : window_(window), action_(std::move(action)) {
    wxEvtHandler::AddFilter(this);
  }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (done_ || (type != wxEVT_PAINT && type != wxEVT_DESTROY)) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window != &window_ && !(type == wxEVT_PAINT && window && window_.IsDescendant(window)))
      return Event_Skip;
    // After the paint, from the window's own queue, which its end empties.
    if (type == wxEVT_PAINT) window_.CallAfter(action_);
    done_ = true;
    wxEvtHandler::RemoveFilter(this);
    return Event_Skip;
  }

  ~FirstPaintWatch() override {
    if (!done_) wxEvtHandler::RemoveFilter(this);
  }

  bool Done() const { return done_; }

 private:
  wxWindow& window_;
  std::function<void()> action_;
  bool done_ = false;
};

// The watches, kept until a later one is made after they ended: one never ends inside its own
// event, and none outlives the program unowned.
std::vector<std::unique_ptr<FirstPaintWatch>>& Watches() {
  static std::vector<std::unique_ptr<FirstPaintWatch>> watches;
  return watches;
}

}  // namespace

void WhenOnScreen(wxWindow& window, std::function<void()> action) {
  auto& watches = Watches();
  std::erase_if(watches, [](const auto& watch) { return watch->Done(); });
  watches.push_back(std::make_unique<FirstPaintWatch>(window, std::move(action)));
}

void ShowAt(wxTopLevelWindow& window, PlaceOf place) {
  window.Move(place(window));
  window.Show();
  window.Move(place(window));
  window.Raise();
  WhenOnScreen(window, [&window, place = std::move(place)] {
    // Left again before it came (a quick Escape): a raise would show it again.
    if (!window.IsShown()) return;
    const wxPoint topLeft = place(window);
    if (window.GetScreenPosition() != topLeft) window.Move(topLeft);
    window.Raise();
  });
}

namespace {

// The window centred on its owner (the screen when it has none), moved wholly onto that screen.
wxPoint CentreOverOwner(const wxTopLevelWindow& window) {
  wxWindow* owner = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr;
  const int index = wxDisplay::GetFromWindow(owner ? owner : &window);
  const wxRect screen =
      wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
  const wxRect over = owner && owner->IsShown() ? owner->GetScreenRect() : screen;
  const wxSize size = window.GetSize();
  wxPoint topLeft(over.x + (over.width - size.GetWidth()) / 2,
                  over.y + (over.height - size.GetHeight()) / 2);
  topLeft.x = std::max(screen.x, std::min(topLeft.x, screen.GetRight() + 1 - size.GetWidth()));
  topLeft.y = std::max(screen.y, std::min(topLeft.y, screen.GetBottom() + 1 - size.GetHeight()));
  return topLeft;
}

}  // namespace

void ShowOverOwner(wxTopLevelWindow& window) {
  if (window.IsShown()) {
    window.Raise();
    return;
  }
  ShowAt(window, CentreOverOwner);
}

}  // namespace platform
