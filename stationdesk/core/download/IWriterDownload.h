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
};
