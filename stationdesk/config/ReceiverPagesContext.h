#pragma once
// What the RTK and NETWORK pages work on: the serial link their binary frames go out on, the
// shared receiver state, the link sink that routes the replies to them and the Wi-Fi reply areas.

class CSerialConnection;
class ReceiverState;
class WifiReplyAreas;
class WxLinkSink;

struct ReceiverPagesContext {
  CSerialConnection& serial;
  ReceiverState& state;
  WxLinkSink& sink;
  WifiReplyAreas& wifi;
};
