#pragma once
// lParam of WM_MAP_MARK_POINT: a base-station position to mark on the map.

struct MapMarkRecord {
  double reserved = 0;
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
};
