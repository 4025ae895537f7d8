#pragma once
// Where Stationdesk's windows go on a screen of any size: the main window's first place, a
// stored docking layout from a bigger screen, and the place of a window opened over another.
// Plain rectangles in screen pixels; the windows take their work area from the display.

#include <optional>
#include <string>
#include <string_view>

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The rectangle made no larger than the area and moved, as little as it takes, into it.
ScreenRect KeptInside(ScreenRect rect, const ScreenRect& area);

// A window of the given size next to `other` and clear of it, its top level with other's (never
// above `top`), kept inside the area: on other's right where the area has room, else on its left;
// none when neither side has room.
std::optional<ScreenRect> BesideOf(const ScreenRect& other, int width, int height, int top,
                                   const ScreenRect& area);

// A window of the wished size, no larger than the area, in the area's middle.
ScreenRect CentredIn(int width, int height, const ScreenRect& area);

// A docking layout (the text the docking manager saves) made to fit a frame whose docking area
// is `client` and a screen whose work area is `workArea`: the docks of each axis that together
// leave the middle less than `keepMiddle` pixels, or less than the panes docked side by side
// between them need, are made smaller in proportion, and every floating pane is kept inside the
// work area. A layout that fits is returned unchanged.
std::string FittedLayout(std::string_view layout, int clientWidth, int clientHeight, int keepMiddle,
                         const ScreenRect& workArea);
