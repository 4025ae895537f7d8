#pragma once
// The check boxes in a pane's bottom-left corner that switch the receiver log feeding the pane.

#include <atomic>
#include <string>
#include <vector>

struct CornerBox {
  const std::atomic<bool>* flag;  // the log's arrival flag
  const char* logCommand;
  const char* unlogCommand;
};

inline constexpr int kCornerBoxSize = 25;

// 1 or 2 for a click on that box (client coordinates), else 0.
int HitCornerBox(int x, int y, int clientHeight);
// What a click on box sends: the unlog command while its log arrives, the log command else.
std::string CornerBoxCommand(const CornerBox& box);
// The box rectangles' left edges, in box order.
inline constexpr int kCornerBoxLeft[2] = {0, 30};
