#pragma once
// The values that the program and the receiver's boot loader must share. The marker bytes and the
// answer token below are this suite's own choice: set them to the receiver maker's values before
// updating a real receiver. The receiver simulator's boot-loader mode uses this same header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flashloader {

// Ten fixed bytes of every handshake record: record byte 0 is kHandshakeMarker[0], record bytes
// 2 to 10 are kHandshakeMarker[1..9].
inline constexpr std::array<uint8_t, 10> kHandshakeMarker = {0xA5, 0x5A, 0x42, 0x4F, 0x4F,
                                                             0x54, 0x4C, 0x44, 0xC3, 0x3C};

// What the boot loader prints once it has seen a valid handshake record.
inline constexpr std::string_view kBootLoaderAnswer = "#*#$BOOT";

inline constexpr size_t kHandshakeRecordSize = 13;
inline constexpr size_t kHandshakeRecordCount = 5;
inline constexpr size_t kHandshakeBufferSize = kHandshakeRecordSize * kHandshakeRecordCount;
// Each handshake send is one record and the first 12 bytes of the next.
inline constexpr size_t kHandshakeSendSize = 25;

// Transfer rates that the handshake record announces, by record byte 1 minus one.
inline constexpr std::array<int, 5> kTransferBauds = {9600, 115200, 230400, 460800, 921600};

using HandshakeBuffer = std::array<uint8_t, kHandshakeBufferSize>;

// transferBaudIndex is 0..4 into kTransferBauds; sizeKb the update file size in KB.
HandshakeBuffer BuildHandshakeBuffer(int transferBaudIndex, uint16_t sizeKb);

// A handshake record as the boot loader reads it.
struct HandshakeRecord {
  int transferBaudIndex = 0;
  uint16_t sizeKb = 0;
};

// Reads one record at `record` (kHandshakeRecordSize bytes); nothing when a marker byte or the
// baud byte is wrong.
std::optional<HandshakeRecord> ParseHandshakeRecord(const uint8_t* record);

// The receiver's normal rates, in the order the baud scan tries them.
inline constexpr std::array<int, 5> kScanBauds = {115200, 230400, 460800, 921600, 38400};

inline constexpr std::string_view kVersionQuery = "log versiona\r\nlog versiona\r\n";
inline constexpr std::string_view kVersionPattern = "#VERSIONA,";

// The boot version B: the integer at the start of the text after the sixth ',' of the version
// record body; nothing when the body has fewer than six commas or no digits there.
std::optional<int> ParseBootVersion(std::string_view versionBody);
// "freset updatefirmware" for B >= 3, else "freset noerase"; twice, in one write.
std::string_view ResetCommandFor(std::optional<int> bootVersion);
// 230400 for B = 1, else 115200.
int BootLoaderBaudFor(std::optional<int> bootVersion);

// Receiver tokens after the file transfer, in the order the transfer page adds them.
inline constexpr std::array<std::string_view, 9> kVerdictTokens = {
    "##**", "#*#@1", "#*#@2", "#*#@3", "#*#!00:", "#*#!20:", "#*#!40:", "#*#!60:", "#*#!80:"};

}  // namespace flashloader
