#pragma once
// The control ids of the design as window ids. The window library keeps the ids from 4999 to
// 5999 for its stock commands (undo, redo, cut, copy, paste, clear and the rest), and its own
// update handlers enable and disable every window that carries one of them: a design id in that
// range is moved by a fixed distance to an id that neither a stock command nor another design id
// uses. Every dialog creates, binds and finds its controls by WindowId(design id). The design's
// ids in that range all lie below the dialog button ids (OK is 5100): those stay themselves, so
// wxID_OK and wxID_CANCEL keep their meaning wherever an id is mapped.

namespace platform {

struct ControlIdMove {
  int firstDesignId;
  int lastDesignId;
  int distance;
};

// The one table of moved ids.
inline constexpr ControlIdMove kControlIdMoves[] = {{4999, 5099, 20000}};

constexpr bool IsStockId(int id) {
  return id >= 4999 && id <= 5999;
}

constexpr int WindowId(int designId) {
  for (const ControlIdMove& move : kControlIdMoves)
    if (designId >= move.firstDesignId && designId <= move.lastDesignId)
      return designId + move.distance;
  return designId;
}

// The window library takes ids below 32767: a larger id of the design is used modulo 30000
// (32772 is 2772, 57664 is 27664, 99999 is 9999), which keeps them all distinct.
constexpr int WxId(int designId) {
  return designId < 32767 ? designId : designId % 30000;
}

static_assert(!IsStockId(WindowId(5007)) && WindowId(1088) == 1088 && WindowId(5100) == 5100);

}  // namespace platform
