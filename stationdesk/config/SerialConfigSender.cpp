#include "stationdesk/config/SerialConfigSender.h"

#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/core/CSerialConnection.h"

static_assert(SerialConfigSender::kMaxPiece == CSerialConnection::kSendBufferSize - 1);

bool SerialConfigSender::LinkOpen() const {
  return serial_.IsOpen();
}

bool SerialConfigSender::SendText(std::string_view text) {
  for (const std::string& piece : SplitAtLineEnds(text, kMaxPiece))
    if (!serial_.SendText(piece)) return false;
  return true;
}
