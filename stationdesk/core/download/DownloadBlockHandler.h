#pragma once
// The download block (binary message 9188) on the connection worker: a block that carries the
// expected offset goes to the writer, any other asks for a retry.

#include "stationdesk/core/CFrameDispatchTable.h"
#include "stationdesk/core/download/DownloadContext.h"

// The handler for the frame table's download-block row; context must outlive the link.
FrameHandler MakeDownloadBlockHandler(const DownloadContext& context);
