#pragma once
// The receiver-file download's share of the line handling, supplied by the download protocol.
// Each call runs on the data thread, except OnLineFromLink.

#include <string_view>

class IDownloadLineHandler {
 public:
  virtual ~IDownloadLineHandler() = default;
  // "<ENDTRANSFER ", "<INTERRUPTTRANSFER ", "<Requested file does not exist!"
  // and "<datalog " lines.
  virtual void OnTransferLine(std::string_view line) = 0;
  // "Input: - unlinkfile" and "Input: - stopdownload".
  virtual void OnEcho(std::string_view line) = 0;
  // "<attr " lines.
  virtual void OnAttributeLine(std::string_view line) = 0;
  // A file-list line: "<" and "%d %s %d/%d/%d %d:%d %u" with all eight fields.
  virtual void OnFileListLine(std::string_view line) = 0;
  // Every received text line as the connection worker completes it, in order with the frames
  // around it: the transfer's begin line is taken here.
  virtual void OnLineFromLink(std::string_view bytes) = 0;
  // Once per data-thread cycle while the serial link runs: the writer's watchdog is ticked.
  virtual void Watchdog() = 0;
};
