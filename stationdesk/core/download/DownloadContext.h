#pragma once
// What the download protocol's threads share, and the options by which Stationdesk and
// Logfetcher differ, so both build the same download code.

#include <functional>
#include <string>
#include <string_view>

#include "stationdesk/core/LinkMessages.h"

namespace platform {
class Clock;
class ManualResetEvent;
}  // namespace platform
class DownloadQueue;
class ILinkSink;
class ReceiverFileMaps;

// The serial link as the download uses it.
class IDownloadLink {
 public:
  virtual ~IDownloadLink() = default;
  virtual bool LinkUp() const = 0;
  virtual bool Send(std::string_view bytes) = 0;
};

struct DownloadOptions {
  // Where the download window's messages go: the main frame, or Logfetcher's own window.
  LinkTarget frameTarget = LinkTarget::MainFrame;
  // Stationdesk writes the begin, end, interrupt and block-mismatch lines to the Log tab.
  bool logLines = true;
  // Logfetcher shows a failed local file in a box ("DOWNLOAD FAILED: %s", "ERROR!").
  bool failureBox = false;
  // Logfetcher ends the run at the end line of the last queued file.
  bool clearRunAtLastEnd = false;
  // Stationdesk keeps the log file's name, size and state of "<datalog " lines.
  bool datalogFileState = true;
  // The blocks' descriptive text in the Text Console.
  bool blockTexts = true;
  // Caption of the receiver-side delete confirmation.
  std::string deleteCaption = "Warning to delete file";
};

struct DownloadContext {
  ILinkSink* sink = nullptr;
  const platform::Clock* clock = nullptr;
  ReceiverFileMaps* maps = nullptr;
  DownloadQueue* queue = nullptr;
  IDownloadLink* link = nullptr;
  platform::ManualResetEvent* unlinkEchoEvent = nullptr;
  // The download folder: [OPTIONS] DL, else the dated folder under OUTPUT.
  std::function<std::string()> downloadFolder;
  DownloadOptions options;
};

// The partial file of a local file holding a byte count: "%s.%u".
std::string PartialFilePath(const std::string& path, uint32_t bytesHeld);
// [OPTIONS] DL of the settings file, else the dated folder under its OUTPUT.
std::string DownloadFolderFromSettings(const std::string& settingsFilePath,
                                       const platform::Clock& clock);
