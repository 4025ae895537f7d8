/*
 * Recognises files by content. RINEX is judged from the first line alone: FirstLineOf reads it,
 * and RinexKindOfFirstLine checks the label and then decodes type, version and system at fixed
 * columns. GGA tracks are found by counting matching lines. Binary recordings are searched in
 * their first 64 KiB, where a frame test is tried at successive offsets and a match needs the sync
 * bytes, a length that fits and a correct checksum. An unreadable file yields an empty line or no
 * bytes and so is of no kind.
 */
#include "stationdesk/core/gnss/FileKind.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <vector>

#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

// Indexes from 0, so these are one less than the column numbers of the format.
constexpr std::size_t kTypeColumn = 20;
constexpr std::size_t kSystemColumn = 40;
constexpr std::size_t kLabelColumn = 60;
constexpr std::string_view kVersionLabel = "RINEX VERSION / TYPE";
// A header line is 80 characters; a first line far longer is no RINEX header.
constexpr std::size_t kLongestFirstLine = 256;

// The line limit bounds the time spent on a large file that is no track.
constexpr int kGgaCheckLines = 30000;
constexpr int kGgaCheckHits = 3;

constexpr std::size_t kFrameSearchBytes = 64 * 1024;
constexpr std::size_t kLogHeaderLength = 28;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A blank or unknown letter gives nothing, and each caller picks its own fallback.
std::optional<GnssSystem> SystemOfLetter(char letter) {
  switch (Upper(letter)) {
    case 'G':
      return GnssSystem::Gps;
    case 'R':
      return GnssSystem::Glonass;
    case 'E':
      return GnssSystem::Galileo;
    case 'C':
      return GnssSystem::BeiDou;
    case 'J':
      return GnssSystem::Qzss;
    case 'I':
      return GnssSystem::Irnss;
    case 'S':
      return GnssSystem::Sbas;
    case 'M':
      return GnssSystem::Mixed;
    default:
      return std::nullopt;
  }
}

std::optional<double> VersionOf(std::string_view line) {
  std::string_view field = line.substr(0, 9);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  double version = 0.0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), version);
  // The number must fill the trimmed field: "2.11" passes, "2.1x" does not.
  if (field.empty() || error != std::errc() || end != field.data() + field.size())
    return std::nullopt;
  return version;
}

bool Contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// Version 2 tells its navigation files apart by the type letter; the system column, where a
// writer fills it ("GPS(GPS)"), and the type text of files written for other systems say more.
std::optional<GnssSystem> VersionTwoNavigationSystem(std::string_view line) {
  // The caller has checked that the line is longer than 60 characters, so both columns exist.
  const std::string_view typeText = line.substr(kTypeColumn, kSystemColumn - kTypeColumn);
  switch (Upper(line[kTypeColumn])) {
    case 'N':
      // The order decides: a BeiDou type text wins over the system column, the column wins over
      // "GNSS", and GPS is what remains.
      if (Contains(typeText, "BDS") || Contains(typeText, "BEIDOU")) return GnssSystem::BeiDou;
      if (auto system = SystemOfLetter(line[kSystemColumn])) return system;
      if (Contains(typeText, "GNSS")) return GnssSystem::Mixed;
      return GnssSystem::Gps;
    // As a file type 'G' means GLONASS, while SystemOfLetter reads the same letter in the system
    // column as GPS.
    case 'G':
      return GnssSystem::Glonass;
    case 'H':
      return GnssSystem::Sbas;
    case 'E':
    case 'L':
      return GnssSystem::Galileo;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<RinexKind> RinexKindOfFirstLine(std::string_view line) {
  // This length test also makes the reads at columns 20 and 40 below valid.
  if (line.size() <= kLabelColumn ||
      line.substr(kLabelColumn, kVersionLabel.size()) != kVersionLabel)
    return std::nullopt;
  const char type = Upper(line[kTypeColumn]);
  // Observation files are settled before the version is read, so an unreadable version does not
  // turn them away.
  if (type == 'O') {
    // Version 2 leaves the column blank for GPS alone.
    const char letter = line[kSystemColumn] == ' ' ? 'G' : line[kSystemColumn];
    return RinexKind{RinexFileType::Observation,
                     SystemOfLetter(letter).value_or(GnssSystem::Mixed)};
  }
  const std::optional<double> version = VersionOf(line);
  if (!version) return std::nullopt;
  // From version 3 on, the type letter must be 'N' and the system column alone names the system; a
  // blank or unknown letter there counts as mixed.
  if (*version >= 3.0) {
    if (type != 'N') return std::nullopt;
    return RinexKind{RinexFileType::Navigation,
                     SystemOfLetter(line[kSystemColumn]).value_or(GnssSystem::Mixed)};
  }
  if (auto system = VersionTwoNavigationSystem(line))
    return RinexKind{RinexFileType::Navigation, *system};
  return std::nullopt;
}

std::string FirstLineOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  char c = 0;
  while (line.size() < kLongestFirstLine && file.get(c) && c != '\n') line.push_back(c);
  // Binary mode leaves the carriage return of a CR LF line end in place, so it is removed here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<RinexKind> RinexKindOfFile(const std::string& path) {
  return RinexKindOfFirstLine(FirstLineOf(path));
}

bool IsRinexNavigationFile(const std::string& path) {
  const std::optional<RinexKind> kind = RinexKindOfFile(path);
  return kind && kind->type == RinexFileType::Navigation;
}

bool SystemsMeet(GnssSystem observed, GnssSystem navigation) {
  return observed == GnssSystem::Mixed || navigation == GnssSystem::Mixed || observed == navigation;
}

bool HoldsGgaSentences(std::istream& file) {
  const std::streampos start = file.tellg();
  std::string line;
  int hits = 0;
  // A line counts once however often it holds "GGA", and reading stops at the third hit.
  for (int i = 0; i < kGgaCheckLines && hits < kGgaCheckHits && std::getline(file, line); ++i) {
    if (line.find("GGA") != std::string::npos) ++hits;
  }
  // Reaching the end of the file sets the stream's fail state, in which seekg would do nothing, so
  // the flags are cleared first.
  file.clear();
  file.seekg(start);
  return hits >= kGgaCheckHits;
}

bool IsGgaTrackFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return file.is_open() && HoldsGgaSentences(file);
}

namespace {

std::vector<uint8_t> FirstBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(kFrameSearchBytes);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer must not leave zero bytes behind that were never in it; a
  // failed open leaves the vector empty.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

uint32_t U32le(const uint8_t* p) {
  // The top byte is widened to unsigned first, because shifting it by 24 as an int could run into
  // the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReceiverLogFrameAt(const std::vector<uint8_t>& bytes, std::size_t k) {
  // The 4 is the trailing CRC, so the shortest frame is 32 bytes. The bounds test stands first
  // because the tests after it index the bytes.
  if (k + kLogHeaderLength + 4 > bytes.size() || bytes[k] != 0xAA || bytes[k + 1] != 0x44 ||
      bytes[k + 2] != 0x12 || bytes[k + 3] != kLogHeaderLength)
    return false;
  // The body length is little-endian at bytes 8 and 9. With a body of 100 the CRC covers 128 bytes
  // and is stored in the four after them.
  const std::size_t size = kLogHeaderLength + (bytes[k + 8] | (bytes[k + 9] << 8));
  return k + size + 4 <= bytes.size() && Crc32(&bytes[k], size) == U32le(&bytes[k + size]);
}

bool Rtcm3FrameAt(const std::vector<uint8_t>& bytes, std::size_t k) {
  // Six bytes are the 3-byte header and the 3-byte CRC. The upper six bits of the second byte must
  // be 0; the lower two belong to the length.
  if (k + 6 > bytes.size() || bytes[k] != 0xD3 || (bytes[k + 1] & 0xFC) != 0) return false;
  // Ten bits, so at most 1023: D3 00 13 announces 19 bytes, which puts the CRC at offset 22 and
  // makes the frame 25 bytes long.
  const std::size_t length = ((bytes[k + 1] & 0x03) << 8) | bytes[k + 2];
  const std::size_t size = 3 + length;
  if (length == 0 || k + size + 3 > bytes.size()) return false;
  const uint32_t crc = (bytes[k + size] << 16) | (bytes[k + size + 1] << 8) | bytes[k + size + 2];
  return Crc24q(&bytes[k], size) == crc;
}

bool UbxFrameAt(const std::vector<uint8_t>& bytes, std::size_t k) {
  // Six bytes up to the end of the length field plus two checksum bytes make the shortest frame.
  if (k + 8 > bytes.size() || bytes[k] != 0xB5 || bytes[k + 1] != 0x62) return false;
  const std::size_t length = bytes[k + 4] | (bytes[k + 5] << 8);
  const std::size_t end = k + 6 + length;
  if (end + 2 > bytes.size()) return false;
  uint8_t a = 0;
  uint8_t b = 0;
  // The sums start after the two sync bytes and wrap at 256. b adds up the running values of a, so
  // it depends on byte order: 01 02 gives a = 3 and b = 4.
  for (std::size_t i = k + 2; i < end; ++i) {
    a = static_cast<uint8_t>(a + bytes[i]);
    b = static_cast<uint8_t>(b + a);
  }
  return bytes[end] == a && bytes[end + 1] == b;
}

}  // namespace

bool HoldsReceiverLogFrames(const std::string& path) {
  const std::vector<uint8_t> bytes = FirstBytes(path);
  // Trying successive offsets lets a recording begin in the middle of a frame. Frames of other
  // kinds are passed over, so a log frame behind them still counts.
  for (std::size_t k = 0; k < bytes.size(); ++k)
    if (ReceiverLogFrameAt(bytes, k)) return true;
  return false;
}

std::optional<StreamKind> FirstStreamFrame(const std::string& path) {
  const std::vector<uint8_t> bytes = FirstBytes(path);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // The three kinds start with different bytes, so the order of these tests does not matter; the
    // lowest offset with a whole frame decides.
    if (ReceiverLogFrameAt(bytes, k)) return StreamKind::ReceiverLog;
    if (Rtcm3FrameAt(bytes, k)) return StreamKind::Rtcm3;
    if (UbxFrameAt(bytes, k)) return StreamKind::Ubx;
  }
  return std::nullopt;
}
