#include "stationdesk/core/app/CommandLineRunner.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/DownloadProtocol.h"

#include <algorithm>
#include <cctype>

namespace {

void RunOneLine(const std::string& line, ICommandLinePort& port) {
  std::string withEnding = line + "\r\n";
  CommandRoute route = RouteCommandLine(withEnding);
  if (route == CommandRoute::Flush) {
    port.RequestFlush();
  } else if (!port.SerialLinkOpen()) {
    port.ShowMessage(kNotConnectedText);
  } else if (route == CommandRoute::DownloadFile) {
    size_t blank = withEnding.find(' ');
    if (port.DownloadByName(withEnding.substr(0, blank), withEnding.substr(blank + 1)) == -1)
      port.SendBytes(withEnding);
  } else if (route == CommandRoute::StopDownload) {
    if (!port.StopDownload()) port.SendBytes(withEnding);
  } else {
    port.SendBytes(withEnding);
  }
  port.EchoToConsole(withEnding);
}

}  // namespace

CommandRoute RouteCommandLine(std::string_view line) {
  if (platform::StartsWithNoCase(line, "flush")) return CommandRoute::Flush;
  if (platform::StartsWithNoCase(line, kDownloadFileWord)) return CommandRoute::DownloadFile;
  if (platform::StartsWithNoCase(line, kStopDownloadWord)) return CommandRoute::StopDownload;
  return CommandRoute::Send;
}

std::vector<std::string> SplitCommandLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end < text.size() || !line.empty()) lines.emplace_back(line.substr(0, kCommandLineMax));
    start = end + 1;
  }
  return lines;
}

void RunCommandLines(std::string_view text, ICommandLinePort& port, CommandHistory& history) {
  for (const std::string& line : SplitCommandLines(text)) {
    RunOneLine(line, port);
    history.Add(line);
  }
}
