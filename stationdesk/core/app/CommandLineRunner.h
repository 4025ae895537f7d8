#pragma once
// What the command line does with the lines typed into it when Enter is pressed: "flush" stays
// on the PC, "downloadfile " and "stopdownload" go to the download, the rest to the receiver.

#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/app/CommandHistory.h"

inline constexpr size_t kCommandLineMax = 1020;
inline constexpr std::string_view kNotConnectedText = "Failed to connect!";

class ICommandLinePort {
 public:
  virtual ~ICommandLinePort() = default;
  virtual bool SerialLinkOpen() const = 0;
  virtual void SendBytes(const std::string& bytes) = 0;
  // Sets flushPending and asks the file-writer thread to flush.
  virtual void RequestFlush() = 0;
  // The download's handling of a typed download; -1 when it did not take the line (and when no
  // download window exists), so the line is sent as it is.
  virtual int DownloadByName(const std::string& command, const std::string& rest) = 0;
  // False when no download window exists to stop; the line is then sent as it is.
  virtual bool StopDownload() = 0;
  virtual void EchoToConsole(const std::string& line) = 0;
  virtual void ShowMessage(std::string_view text) = 0;
};

enum class CommandRoute { Flush, DownloadFile, StopDownload, Send };

CommandRoute RouteCommandLine(std::string_view lineWithEnding);

// The lines of the edit, each cut to kCommandLineMax characters, without their line breaks.
std::vector<std::string> SplitCommandLines(std::string_view text);

// Every line in order: routed, echoed and added to the history.
void RunCommandLines(std::string_view text, ICommandLinePort& port, CommandHistory& history);
