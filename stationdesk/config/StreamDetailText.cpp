#include "stationdesk/config/StreamDetailText.h"

#include <array>

#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kControlCharacter =
    "The input must not hold line breaks or control characters.";

std::string_view Before(std::string_view text, char divider) {
  return text.substr(0, text.find(divider));
}

std::string_view After(std::string_view text, char divider) {
  size_t at = text.find(divider);
  return at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
}

bool Holds(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

const StreamKindInfo* StreamKindOf(int kind) {
  static const std::array<StreamKindInfo, 3> kKinds = {{
      {"Base Input Connection Settings",
       {{"---", StreamNone},
        {"Serial", StreamSerial},
        {"TCP Client", StreamTcpClient},
        {"NTRIP Client", StreamNtripClient}},
       "RTCM3",
       FormatRtcm3},
      {"Base Output Connection Settings",
       {{"---", StreamNone}, {"Serial", StreamSerial}, {"TCP Server", StreamTcpServer}},
       "RTCM3",
       FormatRtcm3},
      {"Solution Connection Settings",
       {{"---", StreamNone}, {"TCP Server", StreamTcpServer}},
       "nmea",
       FormatNmea},
  }};
  return kind >= 0 && kind < 3 ? &kKinds[static_cast<size_t>(kind)] : nullptr;
}

std::string DetailLengthRefusal(std::string_view detail) {
  return detail.size() > kDetailTextMax ? "The settings are too long: at most 1023 characters."
                                        : "";
}

std::string SerialDetailText(std::string_view bitRate) {
  return std::string(kReceiverSerialDevice) + ":" + std::string(bitRate);
}

std::string SerialDetailRate(std::string_view detail) {
  return std::string(After(detail, ':'));
}

// A port is a number the receiver can open; anything else would be cut or misread in the detail.
bool IsPortNumber(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

DetailResult TcpClientDetailText(std::string_view address, std::string_view port) {
  if (address.empty()) return {"Please input address!", {}};
  if (port.empty()) return {"Please input port number!", {}};
  if (HasControlCharacter(address) || HasControlCharacter(port)) return {kControlCharacter, {}};
  if (Holds(address, " :")) return {"The address must not hold blanks or ':'.", {}};
  if (!IsPortNumber(port)) return {kBadPort, {}};
  return {{}, std::string(address) + ":" + std::string(port)};
}

TcpClientFields ParseTcpClientDetail(std::string_view detail) {
  return {std::string(Before(detail, ':')), std::string(Before(After(detail, ':'), ':'))};
}

DetailResult TcpServerDetailText(std::string_view port) {
  if (port.empty()) return {"Please input port number!", {}};
  if (HasControlCharacter(port)) return {kControlCharacter, {}};
  if (!IsPortNumber(port)) return {kBadPort, {}};
  return {{}, ":" + std::string(port)};
}

std::string ParseTcpServerPort(std::string_view detail) {
  return std::string(Before(After(detail, ':'), ':'));
}

DetailResult NtripDetailText(const NtripFields& f) {
  if (f.host.empty()) return {"Please input caster host!", {}};
  if (f.port.empty()) return {"Please input port!", {}};
  if (f.mount.empty()) return {"Please input mount!", {}};
  if (f.user.empty()) return {"Please input User-ID!", {}};
  if (f.password.empty()) return {"Please input passwd!", {}};
  for (const std::string* text : {&f.user, &f.password, &f.host, &f.port, &f.mount})
    if (HasControlCharacter(*text)) return {kControlCharacter, {}};
  if (Holds(f.user, ":@/") || Holds(f.password, ":@/"))
    return {"The User-ID and the passwd must not hold ':', '@' or '/'.", {}};
  // A host or mount point with a blank names no caster and no stream: it could never connect.
  if (Holds(f.host, " :@/")) return {"The caster host must not hold blanks, ':', '@' or '/'.", {}};
  if (Holds(f.mount, " :")) return {"The mount must not hold blanks or ':'.", {}};
  if (!IsPortNumber(f.port)) return {kBadPort, {}};
  return {{}, f.user + ":" + f.password + "@" + f.host + ":" + f.port + "/" + f.mount};
}

NtripFields ParseNtripDetail(std::string_view detail) {
  NtripFields f;
  std::string_view part0 = Before(detail, ':');
  std::string_view rest = After(detail, ':');
  std::string_view part1 = Before(rest, ':');
  std::string_view part2 = Before(After(rest, ':'), ':');
  f.user = part0;
  size_t at = part1.find('@');
  f.password = part1.substr(0, at);
  if (at != std::string_view::npos) f.host = part1.substr(at + 1);
  size_t slash = part2.find('/');
  f.port = part2.substr(0, slash);
  if (slash != std::string_view::npos) f.mount = part2.substr(slash + 1);
  return f;
}

std::string ShownDetailText(uint8_t type, std::string_view detail) {
  if (type != StreamNtripClient) return std::string(detail);
  size_t colon = detail.find(':');
  size_t at = detail.find('@', colon == std::string_view::npos ? 0 : colon);
  if (colon == std::string_view::npos || at == std::string_view::npos) return std::string(detail);
  return std::string(detail.substr(0, colon + 1)) + "***" + std::string(detail.substr(at));
}

StreamOptions OptionsFor(int kind, int typeIndex) {
  switch (typeIndex) {
    case 1:
      return kind == KindSolutionOutput ? StreamOptions::TcpServer : StreamOptions::Serial;
    case 2:
      return kind == KindBaseInput ? StreamOptions::TcpClient : StreamOptions::TcpServer;
    case 3:
      return StreamOptions::NtripClient;
    default:
      return StreamOptions::None;
  }
}

StreamAccept AcceptStreamSettings(int kind, int typeIndex, bool formatSelected,
                                  uint8_t currentFormat, std::string_view detail) {
  const StreamKindInfo* info = StreamKindOf(kind);
  if (!info || typeIndex < 0 || typeIndex >= static_cast<int>(info->types.size()))
    return {"Invalid Stream Type"};
  StreamAccept result;
  result.type = info->types[static_cast<size_t>(typeIndex)].type;
  result.format = currentFormat;
  if (formatSelected)
    result.format = info->formatCode;
  else if (typeIndex != 0)
    return {"Invalid Format"};
  if (detail.empty() && typeIndex != 0) return {"No detail data!"};
  return result;
}
