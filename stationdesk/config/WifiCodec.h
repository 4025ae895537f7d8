#pragma once
// The receiver's Wi-Fi client frames: the connect request payload, the access-point list and the
// connection record unpacked from the replies, and the texts the page shows for their codes.
// Counts and lengths come from the receiver: each is cut to its field and to the payload.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class BinaryFrame;

// WifiApEntry: one access point of the scan, also the connect record.
struct WifiApEntry {
  static constexpr size_t kSsidField = 30;
  static constexpr size_t kSecondField = 20;
  uint8_t flag = 0;
  int8_t signal = 0;  // dBm
  uint8_t cipher = 0;
  uint8_t security = 0;
  std::string ssid;    // at most kSsidField - 1 bytes
  std::string second;  // the password in the connect record
};

inline constexpr size_t kWifiApEntries = 40;
inline constexpr size_t kWifiSsidSendLimit = 29;
inline constexpr size_t kWifiPasswordSendLimit = 19;

// The connect reply: the receiver's IP address, the access point, two texts not shown, the SSID.
struct WifiConnectionRecord {
  static constexpr std::array<size_t, 5> kFields = {16, 20, 6, 20, 20};
  std::array<std::string, 5> texts;
};

// cipher and security codes; 0xFF for an unknown text.
uint8_t CipherCode(std::string_view text);
uint8_t SecurityCode(std::string_view text);
std::string CipherText(uint8_t code);
std::string SecurityText(uint8_t code);
// "WEEK (%d)" below -79, "NORMAL (%d)" below -39, else "STRONG (%d)".
std::string SignalText(int dbm);
std::string ConnectionStateText(int32_t state);

// The WifiConnect payload: 0, 0, cipher, security, the SSID's and the password's lengths, then the
// SSID and the password bytes, cut to 29 and 19 bytes.
std::vector<uint8_t> PackWifiConnect(const WifiApEntry& record);

// Empty when the receiver takes the password whole, else the message that says it does not.
std::string WifiPasswordRefusal(std::string_view password);

// The number of entries taken (at most 40 and as many as the payload holds).
int UnpackWifiApList(const BinaryFrame& frame, std::array<WifiApEntry, kWifiApEntries>& entries);
// False when the payload is shorter than its five lengths.
bool UnpackWifiStatus(const BinaryFrame& frame, WifiConnectionRecord& record);

// The decoder writes these on the link's worker and the Wi-Fi page reads them after the data
// message; the lock keeps one reply from being read half-written.
class WifiReplyAreas {
 public:
  int StoreApList(const BinaryFrame& frame);
  bool StoreStatus(const BinaryFrame& frame);
  std::vector<WifiApEntry> ApList() const;
  WifiConnectionRecord Connection() const;

 private:
  mutable std::mutex mutex_;
  std::array<WifiApEntry, kWifiApEntries> entries_{};
  int count_ = 0;
  WifiConnectionRecord connection_;
};
