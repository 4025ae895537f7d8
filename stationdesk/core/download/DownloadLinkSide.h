#pragma once
// The download on the connection worker: the begin line, taken as the link delivers it, ahead
// of the blocks behind it, and those blocks (binary message 9188). A block that carries the
// expected offset goes to the writer, any other asks for a retry. The expected offset is the
// connection worker's own: the begin line sets it before the first block is checked, and
// nothing else reads it.

#include <cstdint>
#include <string_view>

#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/download/DownloadContext.h"

class DownloadLinkSide {
 public:
  explicit DownloadLinkSide(DownloadContext context);

  // Every received text line, in order with the frames around it.
  void OnLineFromLink(std::string_view bytes);
  void OnBlock(const BinaryFrame& frame);
  // The handler for the frame table's download-block row; this object must outlive the link.
  FrameHandler BlockHandler();

 private:
  void OnBegin(std::string_view line);

  DownloadContext context_;
  uint32_t expectedOffset_ = 0;
};
