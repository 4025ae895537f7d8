#pragma once
// The detail texts that tell the receiver where one of its streams goes, how the connection
// settings turn list choices into codes, and how a detail text is shown.

#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/config/RtkConfigCodec.h"

// Stream kind: 0 base input, 1 base output, 2 solution output.
enum StreamKind : int { KindBaseInput = 0, KindBaseOutput = 1, KindSolutionOutput = 2 };

struct StreamChoice {
  const char* label;
  uint8_t type;
};
struct StreamKindInfo {
  const char* caption;
  std::vector<StreamChoice> types;
  const char* format;
  uint8_t formatCode;
};
// Nothing for an unknown kind.
const StreamKindInfo* StreamKindOf(int kind);

// The option dialog "..." runs for a type list index, by kind.
enum class StreamOptions { None, Serial, TcpClient, TcpServer, NtripClient };
StreamOptions OptionsFor(int kind, int typeIndex);

// OK of the connection settings: the codes, or the refusal ("Invalid Stream Type", "Invalid
// Format", "No detail data!"). typeIndex -1: no selection; formatSelected: the format entry.
struct StreamAccept {
  std::string refusal;
  uint8_t type = StreamNone;
  uint8_t format = 0;
};
StreamAccept AcceptStreamSettings(int kind, int typeIndex, bool formatSelected,
                                  uint8_t currentFormat, std::string_view detail);

inline constexpr const char* kReceiverSerialDevice = "ttyS6";
inline constexpr std::string_view kBitRates[] = {
    "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400"};

// The detail buffer's size: an option dialog refuses a text longer than that rather than cut it.
inline constexpr size_t kDetailTextMax = 1023;
std::string DetailLengthRefusal(std::string_view detail);

// A built detail text, or the refusal to show.
struct DetailResult {
  std::string refusal;
  std::string text;
};

std::string SerialDetailText(std::string_view bitRate);
// The part after the first colon.
std::string SerialDetailRate(std::string_view detail);

inline constexpr const char* kBadPort = "The port must be a number from 1 to 65535.";
bool IsPortNumber(std::string_view port);

DetailResult TcpClientDetailText(std::string_view address, std::string_view port);
struct TcpClientFields {
  std::string address, port;
};
TcpClientFields ParseTcpClientDetail(std::string_view detail);

DetailResult TcpServerDetailText(std::string_view port);
std::string ParseTcpServerPort(std::string_view detail);

struct NtripFields {
  std::string user, password, host, port, mount;
};
// "user:password@host:port/mount". The form has no escaping, so the characters that divide it
// are refused where they would be read back as a divider.
DetailResult NtripDetailText(const NtripFields& fields);
NtripFields ParseNtripDetail(std::string_view detail);

// The detail text as the pages show it: an NTRIP password as "***".
std::string ShownDetailText(uint8_t type, std::string_view detail);
