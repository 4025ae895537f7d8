#include "stationdesk/core/DownloadProtocol.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::string DownloadFileCommand(std::string_view receiverName, std::optional<uint32_t> offset,
                                std::optional<uint32_t> third) {
  std::string command(kDownloadFileWord);
  command += receiverName;
  // Appended piece by piece: a temporary " " + text trips a g++ 12 restrict false positive at -O3.
  if (offset) command.append(" ").append(std::to_string(*offset));
  if (offset && third) command.append(" ").append(std::to_string(*third));
  command += kLineEnd;
  return command;
}

std::string StopDownloadCommands(int count) {
  std::string burst;
  for (int i = 0; i < count; ++i) burst.append(kStopDownloadWord).append(kLineEnd);
  return burst;
}

std::string UnlinkFileCommand(std::string_view receiverName) {
  std::string command(kUnlinkFileWord);
  command.append(receiverName).append(kLineEnd);
  return command;
}
