#include "stationdesk/config/ConfigReplyCodecs.h"

#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/config/WifiCodec.h"

void InstallConfigReplyCodecs(ReplyCodecs& codecs, WifiReplyAreas& wifi) {
  codecs.unpackConfig = UnpackConfigReply;
  codecs.unpackWifiApList = [&wifi](const BinaryFrame& frame) { return wifi.StoreApList(frame); };
  codecs.unpackWifiStatus = [&wifi](const BinaryFrame& frame) { return wifi.StoreStatus(frame); };
}
