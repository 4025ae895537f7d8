/*
 * Builds the byte streams and text logs that the receiver line tests feed to the decoder.
 * Recordings are scanned for frames whose checksum or CRC holds, and selected frames are then
 * returned whole, cut short or altered in a controlled way. ASCII logs get their CRC-32 appended,
 * and NMEA sentences are taken from one epoch of a recording. The builders that look for a frame
 * return empty bytes when none fits.
 */
#include "tests/stationdesk/ReceiverLineStreams.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "stationdesk/core/gnss/GnssHelpers.h"

namespace fixtures {

namespace {

std::string WithCrc32(const std::string& log) {
  // The star, eight hex digits and the terminator take 10 bytes. The CRC leaves out the leading #
  // of the log.
  char crc[16];
  std::snprintf(crc, sizeof crc, "*%08x", Crc32(log.substr(1)));
  return log + crc;
}

std::pair<uint8_t, uint8_t> UbxChecksum(const Bytes& frame, size_t end) {
  uint8_t a = 0, b = 0;
  // Starts behind the two sync bytes and stops before end. Since b adds the updated a, a byte
  // counts into b once for itself and once for each byte after it: 01 02 gives a = 3, b = 4.
  for (size_t i = 2; i < end; ++i) {
    a = static_cast<uint8_t>(a + frame[i]);
    b = static_cast<uint8_t>(b + a);
  }
  return {a, b};
}

// Every UBX frame of a recording whose checksum holds.
std::vector<Bytes> UbxFrames(const Bytes& b) {
  std::vector<Bytes> frames;
  for (size_t i = 0; i + 8 <= b.size();) {
    if (b[i] == 0xB5 && b[i + 1] == 0x62) {
      // Six header bytes, a little-endian payload length and two checksum bytes make up the frame,
      // hence the minimum of 8 in the loop.
      const size_t end = i + 6 + (b[i + 4] | b[i + 5] << 8) + 2;
      if (end <= b.size()) {
        Bytes frame(b.begin() + i, b.begin() + end);
        if (UbxChecksumHolds(frame)) {
          frames.push_back(std::move(frame));
          i = end;
          continue;
        }
      }
    }
    // After a failed candidate the scan moves one byte, so a chance sync pair cannot hide a real
    // frame behind it.
    ++i;
  }
  return frames;
}

const Bytes& ZedF9pRecording() {
  // Read once, on first use; the reference stays valid until the program ends.
  static const Bytes recording = ReadFixture("obsmill/ubx/qzsl6tool_20230919-114418_zedf9p.ubx");
  return recording;
}

}  // namespace

std::string HeadingLog() {
  return WithCrc32(
      "#HEADINGA,COM1,0,39.5,FINESTEERING,1622,422892.200,00040000,f9bf,6521;SOL_COMPUTED,"
      "L1_INT,5.913998127,75.566444397,-0.152066842,0.0,0.104981117,0.222061798,\"AAAA\",13,10,"
      "10,0,0,00,0,11");
}

std::string AveragingLog() {
  return WithCrc32(
      "#POSAVEA,COM1,0,80.0,FINESTEERING,1622,422892.000,00000000,e9a6,6521;ON,0.0100,0,0,RTK");
}

// Tests the length minimum and checksum alone; the sync bytes and the length field are not looked
// at.
bool UbxChecksumHolds(const Bytes& frame) {
  if (frame.size() < 8) return false;
  auto [a, b] = UbxChecksum(frame, frame.size() - 2);
  return a == frame[frame.size() - 2] && b == frame.back();
}

Bytes RealUbxFrame() {
  for (const Bytes& frame : UbxFrames(ZedF9pRecording()))
    if (std::find(frame.begin(), frame.end(), '\n') == frame.end()) return frame;
  return {};
}

// The last payload byte becomes 0x0A; the two before it take what brings the checksum to 3c 5a
// (they count three and two times into its second byte).
Bytes SfrbxFrameEndingLessThanZ() {
  for (Bytes frame : UbxFrames(ZedF9pRecording())) {
    // Twelve bytes mean at least four of payload, so the three bytes changed below cannot reach
    // into the header.
    if (frame[2] != 0x02 || frame[3] != 0x13 || frame.size() < 12) continue;
    const size_t last = frame.size() - 3;
    frame[last] = 0x0A;
    auto [a, b] = UbxChecksum(frame, last + 1);
    const uint8_t needA = static_cast<uint8_t>(0x3C - a);
    const uint8_t needB = static_cast<uint8_t>(0x5A - b);
    // 3 x + 2 y = needB and x + y = needA.
    const uint8_t x = static_cast<uint8_t>(needB - 2 * needA);
    const uint8_t y = static_cast<uint8_t>(needA - x);
    frame[last - 2] = static_cast<uint8_t>(frame[last - 2] + x);
    frame[last - 1] = static_cast<uint8_t>(frame[last - 1] + y);
    std::tie(frame[last + 1], frame[last + 2]) = UbxChecksum(frame, last + 1);
    return frame;
  }
  return {};
}

// Every RTCM 3 frame of a recording whose CRC-24Q holds.
std::vector<Bytes> Rtcm3Frames() {
  const Bytes file = ReadFixture("obsmill/rtcm3/gpsd_rtcm3-2.log");
  std::vector<Bytes> frames;
  for (size_t i = 0; i + 6 <= file.size(); ++i) {
    // The upper six bits of the second byte must be zero; its lower two begin the 10-bit length.
    if (file[i] != 0xD3 || (file[i + 1] & 0xFC) != 0) continue;
    const size_t length = ((file[i + 1] & 0x03u) << 8 | file[i + 2]) + 3;
    if (i + length + 3 > file.size()) continue;
    const uint32_t crc = uint32_t{file[i + length]} << 16 | uint32_t{file[i + length + 1]} << 8 |
                         file[i + length + 2];
    if (BitwiseCrc24q(&file[i], length) != crc) continue;
    frames.emplace_back(file.begin() + i, file.begin() + i + length + 3);
    // The loop adds the last step: a 19-byte payload gives length 22, so 24 here plus 1 skips the
    // 25-byte frame.
    i += length + 2;
  }
  return frames;
}

Bytes CutRtcm3Frame() {
  for (const Bytes& frame : Rtcm3Frames())
    if (frame.size() > 200) return Bytes(frame.begin(), frame.begin() + 20);
  return {};
}

Bytes CorruptedRtcm3Stream() {
  const std::vector<Bytes> frames = Rtcm3Frames();
  if (frames.size() < 3) return {};
  Bytes corrupted = frames[2];
  // The smallest frame has 6 bytes, so the middle index is at least 3: the header keeps its length
  // and the CRC no longer matches.
  corrupted[corrupted.size() / 2] ^= 0x10;
  return Concat({frames[0], frames[1], corrupted});
}

Bytes RealReceiverFrame() {
  const std::vector<Bytes> frames = ScanBinaryFrames(ReadFixture("obsmill/multi_gnss_2023.bin"));
  return frames.empty() ? Bytes{} : frames.front();
}

Bytes CutReceiverFrame() {
  Bytes header = RealReceiverFrame();
  if (header.size() < 28 || header[3] != 28) return {};
  header.resize(28);
  // The message length is little-endian and excludes the header: 1472 is 0x05C0, stored as C0 05.
  header[8] = (1500 - 28) & 0xFF;
  header[9] = (1500 - 28) >> 8;
  return header;
}

std::vector<std::string> EpochSentences() {
  const Bytes file = ReadFixture("stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  std::vector<std::string> sentences;
  std::string line;
  for (uint8_t c : file) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The test for kept sentences lets the opening RMC in; the next one ends the epoch before it
    // is stored.
    if (line.starts_with("$GNRMC") && !sentences.empty()) break;
    if (line.starts_with("$")) sentences.push_back(line);
    line.clear();
  }
  return sentences;
}

std::string EpochText() {
  std::string text;
  for (const std::string& sentence : EpochSentences()) text += sentence + "\r\n";
  return text;
}

}  // namespace fixtures
