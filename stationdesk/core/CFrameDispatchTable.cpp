#include "stationdesk/core/CFrameDispatchTable.h"

#include <algorithm>

CFrameDispatchTable::CFrameDispatchTable(std::vector<FrameDispatchEntry> rows)
    : rows_(std::move(rows)) {
  std::sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

const FrameDispatchEntry* CFrameDispatchTable::Find(uint16_t id) const {
  auto it =
      std::lower_bound(rows_.begin(), rows_.end(), id,
                       [](const FrameDispatchEntry& row, uint16_t key) { return row.id < key; });
  return it != rows_.end() && it->id == id ? &*it : nullptr;
}

bool CFrameDispatchTable::SetHandler(uint16_t id, FrameHandler handler) {
  auto* row = const_cast<FrameDispatchEntry*>(Find(id));
  if (!row) return false;
  row->handler = std::move(handler);
  return true;
}

DispatchOutcome CFrameDispatchTable::Dispatch(const BinaryFrame& frame,
                                              FrameHandlerContext& context) const {
  const FrameDispatchEntry* row = Find(frame.MessageId());
  if (!row) {
    ++unknown_;
    return DispatchOutcome::Unknown;
  }
  size_t length = frame.MessageLength();
  if (length < row->minLength || length > row->maxLength) return DispatchOutcome::BadLength;
  if (!row->handler) return DispatchOutcome::Ignored;
  row->handler(frame, context);
  return DispatchOutcome::Handled;
}
