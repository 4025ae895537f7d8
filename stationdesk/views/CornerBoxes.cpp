#include "stationdesk/views/CornerBoxes.h"

int HitCornerBox(int x, int y, int clientHeight) {
  const int bottom = clientHeight;
  if (x <= kCornerBoxSize && y >= bottom - kCornerBoxSize) return 1;
  if (x > 28 && x < 55 && y > bottom - kCornerBoxSize) return 2;
  return 0;
}

std::string CornerBoxCommand(const CornerBox& box) {
  return box.flag->load() ? box.unlogCommand : box.logCommand;
}
