// The payload codecs of the configuration and Wi-Fi replies. The input's first byte picks the
// reply (configuration, access-point list, connection status), the rest is its payload. A
// configuration read from a reply and packed again unpacks to the same payload; the Wi-Fi texts
// stay within their fields, and an access point packed as a connect request keeps its texts.

#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/config/WifiCodec.h"
#include "stationdesk/core/BinaryFrame.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ReplyFrame.h"

#include <span>
#include <vector>

namespace {

void CheckConfig(std::span<const uint8_t> payload) {
  const std::vector<uint8_t> frame = fuzz::ReplyFrame(GetConfig, payload);
  ConfigReplyBlock block{};
  if (!UnpackConfigReply(BinaryFrame(frame), block)) return;
  const std::vector<uint8_t> packed = PackSetConfigPayload(ReadConfigBlock(block));
  const std::vector<uint8_t> again = fuzz::ReplyFrame(GetConfig, packed);
  ConfigReplyBlock repacked{};
  fuzz::Check(UnpackConfigReply(BinaryFrame(again), repacked), "a packed configuration unpacks");
  fuzz::Check(PackSetConfigPayload(ReadConfigBlock(repacked)) == packed,
              "a packed configuration unpacks to itself");
}

void CheckConnectRequest(const WifiApEntry& entry) {
  const std::vector<uint8_t> payload = PackWifiConnect(entry);
  fuzz::Check(payload.size() >= 6 && payload.size() == 6u + payload[4] + payload[5],
              "a connect request holds the lengths it announces");
  fuzz::Check(payload[4] <= kWifiSsidSendLimit && payload[5] <= kWifiPasswordSendLimit,
              "a connect request's texts fit the receiver's fields");
  const std::string ssid(payload.begin() + 6, payload.begin() + 6 + payload[4]);
  fuzz::Check(entry.ssid.compare(0, ssid.size(), ssid) == 0,
              "a connect request carries the access point's name");
}

void CheckApList(std::span<const uint8_t> payload) {
  const std::vector<uint8_t> frame = fuzz::ReplyFrame(WifiApList, payload);
  std::array<WifiApEntry, kWifiApEntries> entries;
  const int count = UnpackWifiApList(BinaryFrame(frame), entries);
  fuzz::Check(count >= 0 && count <= static_cast<int>(kWifiApEntries),
              "an access-point list holds at most its entries");
  for (int i = 0; i < count; ++i) {
    const WifiApEntry& entry = entries[static_cast<size_t>(i)];
    fuzz::Check(entry.ssid.size() < WifiApEntry::kSsidField &&
                    entry.second.size() < WifiApEntry::kSecondField,
                "an access point's texts stay within their fields");
    CheckConnectRequest(entry);
  }
}

void CheckStatus(std::span<const uint8_t> payload) {
  const std::vector<uint8_t> frame = fuzz::ReplyFrame(WifiStatus, payload);
  WifiConnectionRecord record;
  if (!UnpackWifiStatus(BinaryFrame(frame), record)) return;
  for (size_t i = 0; i < record.texts.size(); ++i) {
    fuzz::Check(record.texts[i].size() < WifiConnectionRecord::kFields[i],
                "a connection text stays within its field");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> payload(data + 1, size - 1);
  constexpr void (*kReplies[])(std::span<const uint8_t>) = {CheckConfig, CheckApList, CheckStatus};
  kReplies[data[0] % 3](payload);
  return 0;
}
