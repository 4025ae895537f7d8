/*
 * Turns Wi-Fi records into request bytes and reply frames back into records, with lookups between
 * codes and their texts. For a reply, Payload cuts the body out of the frame, an Unpack function
 * walks it with a running offset, and FieldText lifts out each text within bounds. WifiReplyAreas
 * keeps the latest result of both Unpack functions under one mutex and hands out copies, so a
 * reader holds no reference into data that the next reply overwrites.
 */
#include "stationdesk/config/WifiCodec.h"

#include <algorithm>

#include "platform/TextFormat.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

// A name's position is its code in the frames: "AES" is 1, "TKIP" is 2. Reordering or inserting
// names changes what is sent and how replies are shown.
constexpr std::array<std::string_view, 4> kCiphers = {"NONE", "AES", "TKIP", "AESTKIP"};
constexpr std::array<std::string_view, 5> kSecurities = {"DISABLE", "WEP", "WPA", "WPA2",
                                                         "WPAWPA2"};

template <size_t N>
uint8_t CodeOf(const std::array<std::string_view, N>& names, std::string_view text) {
  for (size_t i = 0; i < N; ++i)
    if (platform::EqualsNoCase(names[i], text)) return static_cast<uint8_t>(i);
  return 0xFF;
}

template <size_t N>
std::string TextOf(const std::array<std::string_view, N>& names, uint8_t code) {
  return code < N ? std::string(names[code]) : "UNKNOWN";
}

// The reader already leaves out the CRC, so a 30-byte frame with a 10-byte header has 26 - 10 = 16
// bytes available, even if its length field says 20. The span is a view and owns nothing.
std::span<const uint8_t> Payload(const BinaryFrame& frame) {
  ByteReader reader = frame.Reader();
  size_t header = frame.HeaderLength();
  size_t available = reader.Size() > header ? reader.Size() - header : 0;
  return reader.Bytes(header, std::min<size_t>(frame.MessageLength(), available))
      .value_or(std::span<const uint8_t>{});
}

// count bytes at offset, cut to the payload and to a field of fieldSize (one byte for the zero).
std::string FieldText(std::span<const uint8_t> payload, size_t offset, size_t count,
                      size_t fieldSize) {
  // This test must come first: with offset past the end, the unsigned subtraction below would wrap
  // to a huge count.
  if (offset >= payload.size()) return {};
  count = std::min({count, payload.size() - offset, fieldSize - 1});
  std::string text(reinterpret_cast<const char*>(payload.data() + offset), count);
  return text.substr(0, text.find('\0'));
}

}  // namespace

uint8_t CipherCode(std::string_view text) {
  return CodeOf(kCiphers, text);
}
uint8_t SecurityCode(std::string_view text) {
  return CodeOf(kSecurities, text);
}
std::string CipherText(uint8_t code) {
  return TextOf(kCiphers, code);
}
std::string SecurityText(uint8_t code) {
  return TextOf(kSecurities, code);
}

std::string SignalText(int dbm) {
  // The bounds are strict: -80 is "WEEK", -79 and -40 are "NORMAL", -39 is "STRONG".
  const char* level = dbm < -79 ? "WEEK" : dbm < -39 ? "NORMAL" : "STRONG";
  return platform::Format("%s (%d)", level, dbm);
}

std::string ConnectionStateText(int32_t state) {
  static constexpr std::array<const char*, 5> kStates = {"NO ANY WIFI DEVIDE", "ON", "OFF",
                                                         "CONNECTED", "OVER MAX"};
  return state >= 0 && state < 5 ? kStates[static_cast<size_t>(state)] : "UNKNOWN";
}

std::string WifiPasswordRefusal(std::string_view password) {
  if (password.size() <= kWifiPasswordSendLimit) return {};
  return platform::Format(
      "The password has %d bytes; the receiver takes at most %d. Nothing was sent.",
      static_cast<int>(password.size()), static_cast<int>(kWifiPasswordSendLimit));
}

// An overlong password is cut here without a word, so WifiPasswordRefusal has to be asked
// beforehand. The length bytes are taken after the cut and so match the bytes that follow.
std::vector<uint8_t> PackWifiConnect(const WifiApEntry& record) {
  std::string_view ssid = std::string_view(record.ssid).substr(0, kWifiSsidSendLimit);
  std::string_view password = std::string_view(record.second).substr(0, kWifiPasswordSendLimit);
  std::vector<uint8_t> payload(6, 0);
  const uint8_t leading[6] = {0,
                              0,
                              record.cipher,
                              record.security,
                              static_cast<uint8_t>(ssid.size()),
                              static_cast<uint8_t>(password.size())};
  for (unsigned i = 0; i < 6; ++i) SetBits(payload.data(), 8 * i, 8, leading[i]);
  payload.insert(payload.end(), ssid.begin(), ssid.end());
  payload.insert(payload.end(), password.begin(), password.end());
  return payload;
}

int UnpackWifiApList(const BinaryFrame& frame, std::array<WifiApEntry, kWifiApEntries>& entries) {
  // Clearing first keeps entries of an earlier, longer list from surviving behind a shorter one.
  entries.fill({});
  std::span<const uint8_t> payload = Payload(frame);
  if (payload.empty()) return 0;
  size_t announced = std::min<size_t>(payload[0], kWifiApEntries);
  size_t at = 1;
  size_t taken = 0;
  // With 12 payload bytes announcing 3 entries, a first entry with lengths 3 and 2 moves the
  // offset from 1 to 7 to 12; no further 6-byte head fits, so 1 is returned.
  for (; taken < announced && at + 6 <= payload.size(); ++taken) {
    WifiApEntry& entry = entries[taken];
    entry.flag = payload[at];
    entry.signal = static_cast<int8_t>(payload[at + 1]);
    entry.cipher = payload[at + 2];
    entry.security = payload[at + 3];
    size_t a = payload[at + 4], b = payload[at + 5];
    at += 6;
    entry.ssid = FieldText(payload, at, a, WifiApEntry::kSsidField);
    entry.second = FieldText(payload, at + a, b, WifiApEntry::kSecondField);
    // Advances by the lengths received, not by the shortened texts, or the next entry would be
    // read from the wrong place.
    at += a + b;
  }
  return static_cast<int>(taken);
}

bool UnpackWifiStatus(const BinaryFrame& frame, WifiConnectionRecord& record) {
  record = {};
  std::span<const uint8_t> payload = Payload(frame);
  if (payload.size() < 5) return false;
  // The texts start behind the five length bytes: with lengths 4 and 3 they lie at 5 and 9.
  size_t at = 5;
  for (size_t i = 0; i < 5; ++i) {
    record.texts[i] = FieldText(payload, at, payload[i], WifiConnectionRecord::kFields[i]);
    at += payload[i];
  }
  return true;
}

// The entries and their count change under one lock, because ApList uses the count to bound its
// copy.
int WifiReplyAreas::StoreApList(const BinaryFrame& frame) {
  std::lock_guard lock(mutex_);
  count_ = UnpackWifiApList(frame, entries_);
  return count_;
}

// A reply that is too short still clears the stored connection before false is returned.
bool WifiReplyAreas::StoreStatus(const BinaryFrame& frame) {
  std::lock_guard lock(mutex_);
  return UnpackWifiStatus(frame, connection_);
}

std::vector<WifiApEntry> WifiReplyAreas::ApList() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.begin() + count_};
}

WifiConnectionRecord WifiReplyAreas::Connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}
