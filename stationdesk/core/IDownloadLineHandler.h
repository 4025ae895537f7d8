#pragma once
// The receiver-file download's share of the data thread's line handling, supplied by the
// download protocol. Each call runs on the data thread.

#include <string_view>

class IDownloadLineHandler {
 public:
  virtual ~IDownloadLineHandler() = default;
  // "<BEGINTRANSFER ", "<ENDTRANSFER ", "<INTERRUPTTRANSFER ", "<Requested file does not exist!"
  // and "<datalog " lines.
  virtual void OnTransferLine(std::string_view line) = 0;
  // "Input: - unlinkfile" and "Input: - stopdownload".
  virtual void OnEcho(std::string_view line) = 0;
  // "<attr " lines.
  virtual void OnAttributeLine(std::string_view line) = 0;
  // A file-list line: "<" and "%d %s %d/%d/%d %d:%d %u" with all eight fields.
  virtual void OnFileListLine(std::string_view line) = 0;
  // Once per data-thread cycle while the serial link runs.
  virtual void Watchdog() = 0;
};
