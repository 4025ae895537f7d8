#pragma once
// The receiver's RTK configuration as the binary SetConfig payload and as the 216-byte
// configuration reply block that a GetConfig or FactoryReset reply is unpacked into.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/LinkContext.h"

class BinaryFrame;

// StreamTypeCode and StreamFormatCode.
enum StreamTypeCode : uint8_t {
  StreamNone = 0,
  StreamSerial = 1,
  StreamTcpServer = 3,
  StreamTcpClient = 4,
  StreamNtripClient = 7
};
enum StreamFormatCode : uint8_t { FormatRtcm3 = 1, FormatNmea = 3 };

struct StreamSetting {
  uint8_t type = StreamNone;
  uint8_t format = 0;
  std::string detail;  // at most kMaxDetailLength characters
};

inline constexpr size_t kMaxDetailLength = 63;
// Position mode: 0 Rover, 1 Base, plus 4 when the base position comes from RTCM.
inline constexpr uint8_t kPositionFromRtcm = 4;

// RtkConfigBlock, field by field.
// Degrees: the elevation mask is an angle above or below the horizon, no larger.
constexpr float kLargestElevationMask = 90;

struct RtkConfig {
  uint8_t positionMode = 0;
  uint8_t constellationMask = 0;  // bit 0 GPS, bit 3 GLONASS, bit 5 BeiDou
  float elevationMask = 0;
  std::array<double, 3> position{};  // ECEF
  std::array<double, 3> delta{};     // E, N, U
  uint8_t logFileOption = 0;         // 0 Off, 1 SD Card, 2 USB
  StreamSetting input;
  StreamSetting output;
  std::array<uint16_t, 7> nmeaPeriods{};  // ms, in the order of kNmeaRateNames
};

// The sentences whose rates nmeaPeriods holds, in its order.
inline constexpr std::array<const char*, 7> kNmeaRateNames = {"GGA", "RMC", "GSV", "GSA",
                                                              "VTG", "GGE", "GGV"};

std::vector<uint8_t> PackSetConfigPayload(const RtkConfig& config);

// The codec of the configuration replies: false for a payload whose fields do not fit it.
bool UnpackConfigReply(const BinaryFrame& frame, ConfigReplyBlock& block);
// The page's copy of the block, read back into fields.
RtkConfig ReadConfigBlock(const ConfigReplyBlock& block);

// Any non-empty combination of GPS, GLONASS and BeiDou.
bool IsSupportedConstellationMask(unsigned mask);

// An NMEA period shown as its rate in hertz: "off", "5", "1", "0.5".
std::string NmeaRateText(uint16_t periodMs);
// A rate box read back into a period: "off" or 0 gives 0; nothing for an empty or unusable text.
std::optional<uint16_t> NmeaPeriodFromRateText(std::string_view text);
