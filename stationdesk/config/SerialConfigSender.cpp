#include "stationdesk/config/SerialConfigSender.h"

#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/core/CSerialConnection.h"

bool SerialConfigSender::LinkOpen() const {
  return serial_.IsOpen();
}

bool SerialConfigSender::SendText(std::string_view text) {
  for (const std::string& piece : SplitAtLineEnds(text, CSerialConnection::kSendBufferSize - 1))
    if (!serial_.SendText(piece)) return false;
  return true;
}
