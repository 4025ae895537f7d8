/*
 * Splits a byte stream into CRC-checked RTCM 3 frames, decodes the epoch time of each MSM message
 * and joins the edited frames again. The constructor turns the time fields of the frames from
 * RtcmFramesOf into GPS seconds; Shift and SetLeapSeconds go the other way through WriteTime.
 * SetGlonassDay and SetField touch only the frame bits, so a later time rewrite can overwrite
 * them. Bytes computes the CRCs last, so no edit has to update them.
 */
#include "tests/obsmill/RtcmStream.h"

#include "stationdesk/core/gnss/Crc24q.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr int64_t kWeekMs = 604800000;
constexpr int64_t kDayMs = 86400000;
// GLONASS time is UTC + 3 h; GPS - UTC is 18 s from 2017.
constexpr int64_t kGloMinusUtcMs = 10800000;
constexpr int64_t kRecordingGpsMinusUtcMs = 18000;
constexpr int64_t kBdsMinusGpsMs = -14000;
constexpr unsigned kTimeBit = 48;  // after the message number and the station id

// Reads count bits, highest first, from bit pos; pos + count must stay inside the vector. Position
// 24 with 12 bits takes byte 3 and the upper half of byte 4.
uint64_t Bits(const std::vector<uint8_t>& f, unsigned pos, unsigned count) {
  uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) v = v << 1 | (f[(pos + i) / 8] >> (7 - (pos + i) % 8) & 1);
  return v;
}

// MSM4-7 families by message number.
char MsmSystem(int number) {
  // 1077 splits into family 107 and type 7, which gives 'G'; a number outside the four families
  // gives 0 and is kept as a plain message.
  const int type = number % 10;
  if (type < 4 || type > 7) return 0;
  switch (number / 10) {
    case 107:
      return 'G';
    case 108:
      return 'R';
    case 109:
      return 'E';
    case 112:
      return 'C';
    default:
      return 0;
  }
}

// The remainder of a negative number is negative in C++, hence the added period: -4000 ms in a
// week becomes 604796000.
int64_t Wrap(int64_t ms, int64_t period) {
  return ((ms % period) + period) % period;
}

}  // namespace

std::vector<std::vector<uint8_t>> RtcmFramesOf(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i + 6 <= bytes.size();) {
    // Ten bits of payload length plus the 3 header bytes: 0x01 0x2C gives 300 + 3 = 303.
    const size_t length = (static_cast<size_t>(bytes[i + 1] & 3) << 8 | bytes[i + 2]) + 3;
    // The size test stands before the CRC, so the checksum reads only bytes that are there.
    if (bytes[i] != 0xD3 || i + length + 3 > bytes.size() ||
        Crc24q(&bytes[i], length) !=
            (uint32_t{bytes[i + length]} << 16 | uint32_t{bytes[i + length + 1]} << 8 |
             bytes[i + length + 2])) {
      // One byte on, not a whole claimed length, so a stray 0xD3 cannot hide a real frame behind
      // it.
      ++i;
      continue;
    }
    frames.emplace_back(bytes.begin() + static_cast<long>(i),
                        bytes.begin() + static_cast<long>(i + length));
    i += length + 3;
  }
  return frames;
}

RtcmStream::RtcmStream(const std::vector<uint8_t>& bytes, int week)
    : gloMinusGpsMs_(kGloMinusUtcMs - kRecordingGpsMinusUtcMs) {
  for (std::vector<uint8_t>& frame : RtcmFramesOf(bytes)) {
    Message m;
    m.frame = std::move(frame);
    m.number = static_cast<int>(Bits(m.frame, 24, 12));
    m.system = MsmSystem(m.number);
    m.msm = m.system != 0;
    if (m.msm) {
      const uint64_t field = Bits(m.frame, kTimeBit, 30);
      int64_t ms = static_cast<int64_t>(field);
      // GLONASS packs the day of week above 27 bits of milliseconds of day. Day 0, 01:00 is
      // 3600000 - 10782000 = -7182000 ms, which Wrap puts at Saturday 22:00:18 of the given week.
      if (m.system == 'R')
        ms = static_cast<int64_t>(field >> 27) * kDayMs + (field & 0x7FFFFFF) - gloMinusGpsMs_;
      if (m.system == 'C') ms -= kBdsMinusGpsMs;
      m.gpsSeconds = week * 604800.0 + static_cast<double>(Wrap(ms, kWeekMs)) * 0.001;
    }
    messages_.push_back(std::move(m));
  }
}

// Inverse of the constructor's decoding. The field holds no week, so a shift past the week's end
// wraps here while gpsSeconds runs on.
void RtcmStream::WriteTime(Message& m) {
  const int64_t gpsMs = Wrap(std::llround(m.gpsSeconds * 1000.0), kWeekMs);
  uint32_t field = static_cast<uint32_t>(gpsMs);
  if (m.system == 'C') field = static_cast<uint32_t>(Wrap(gpsMs + kBdsMinusGpsMs, kWeekMs));
  if (m.system == 'R') {
    const int64_t glo = Wrap(gpsMs + gloMinusGpsMs_, kWeekMs);
    field = static_cast<uint32_t>(glo / kDayMs) << 27 | static_cast<uint32_t>(glo % kDayMs);
  }
  SetBits(m.frame.data(), kTimeBit, 30, field);
}

void RtcmStream::Shift(double seconds, char system) {
  for (Message& m : messages_) {
    if (!m.msm || (system != 0 && m.system != system)) continue;
    m.gpsSeconds += seconds;
    WriteTime(m);
  }
}

void RtcmStream::SetLeapSeconds(int gpsMinusUtc) {
  gloMinusGpsMs_ = kGloMinusUtcMs - int64_t{gpsMinusUtc} * 1000;
  // A zero shift leaves gpsSeconds alone and only writes the GLONASS fields again with the new
  // offset.
  Shift(0.0, 'R');
}

void RtcmStream::SetGlonassDay(int day) {
  for (Message& m : messages_) {
    if (m.system == 'R') SetBits(m.frame.data(), kTimeBit, 3, static_cast<uint32_t>(day));
  }
}

void RtcmStream::SetField(int number, unsigned position, unsigned width, uint32_t value) {
  for (Message& m : messages_) {
    if (m.number == number) SetBits(m.frame.data(), position, width, value);
  }
}

void RtcmStream::Remove(const std::function<bool(const Message&)>& which) {
  std::erase_if(messages_, which);
}

void RtcmStream::Move(size_t from, size_t to) {
  Message m = std::move(messages_[from]);
  messages_.erase(messages_.begin() + static_cast<long>(from));
  // Taking the message out moves the later ones down by one: Move(1, 3) on A B C D gives A C B D.
  // An index to equal to the size appends.
  if (to > from) --to;
  messages_.insert(messages_.begin() + static_cast<long>(to), std::move(m));
}

size_t RtcmStream::Find(char system, double gpsSeconds) const {
  for (size_t i = 0; i < messages_.size(); ++i) {
    // Compared with a tolerance because the times are floating-point sums; with no match the size
    // is returned, which is no valid index.
    if (messages_[i].system == system && std::fabs(messages_[i].gpsSeconds - gpsSeconds) < 1e-3)
      return i;
  }
  return messages_.size();
}

std::vector<uint8_t> RtcmStream::Bytes() const {
  std::vector<uint8_t> out;
  for (const Message& m : messages_) {
    out.insert(out.end(), m.frame.begin(), m.frame.end());
    const uint32_t crc = Crc24q(m.frame.data(), m.frame.size());
    out.push_back(static_cast<uint8_t>(crc >> 16));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
  }
  return out;
}

std::vector<int> RtcmStream::Satellites(const Message& m) {
  std::vector<int> out;
  for (unsigned i = 0; i < 64; ++i) {
    // The 64-bit mask follows 24 header bits and 73 bits of MSM header; its first bit is satellite
    // 1.
    if (Bits(m.frame, 97 + i, 1)) out.push_back(static_cast<int>(i) + 1);
  }
  return out;
}

std::string RinexEpochText(double gpsSeconds) {
  // Days from 1980-01-06 to a civil date (the proleptic Gregorian calendar, days counted from
  // 1970-01-01 as in H. Hinnant's algorithm).
  const int64_t ms = std::llround(gpsSeconds * 1000.0);
  // 3657 days lie between 1970-01-01 and 1980-01-06.
  const int64_t days = ms / kDayMs + 3657;
  const int64_t ofDay = ms % kDayMs;
  // Counts from 0000-03-01, so a leap day ends its year. For the GPS origin z is 723125, era 4,
  // yoe 379, doy 311 and mp 10, which gives 6 January 1980.
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04d %02d %02d %02d %02d%11.7f", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day), static_cast<int>(ofDay / 3600000),
                static_cast<int>(ofDay / 60000 % 60), static_cast<double>(ofDay % 60000) * 0.001);
  return text;
}
