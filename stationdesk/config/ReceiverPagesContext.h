#pragma once
// What the RTK and NETWORK pages work on: the serial link their binary frames go out on, the
// shared receiver state, the link sink that routes the replies to them, the Wi-Fi reply areas and
// the settings file the stream option dialogs remember their hosts in.

#include <string>

class CSerialConnection;
class ReceiverState;
class WifiReplyAreas;
class WxLinkSink;

struct ReceiverPagesContext {
  CSerialConnection& serial;
  ReceiverState& state;
  WxLinkSink& sink;
  WifiReplyAreas& wifi;
  const std::string& settingsFilePath;
};
