#pragma once
// One of the trajectory pane's four fixed reference marks.

struct TrajectoryMark {
  double latitude = 0;
  double longitude = 0;
  double height = 0;  // ellipsoidal; 0: none given
  bool enabled = false;
};
