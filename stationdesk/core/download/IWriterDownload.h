#pragma once

#include "platform/MessagePayload.h"

// The download's part of the writer thread (the WM_DOWNLOAD_ writer messages and its file).
class IWriterDownload {
 public:
  virtual ~IWriterDownload() = default;
  virtual void Handle(platform::Message& message) = 0;
  virtual void Flush() = 0;
  // An open download file is kept as a partial file, never under its final name.
  virtual void SaveAsPartial() = 0;
  // The link ended: the open file is kept as a partial file, the window hears that it failed,
  // and the run ends (nothing can resume it on a link that is gone).
  virtual void LinkEnded() = 0;
};
