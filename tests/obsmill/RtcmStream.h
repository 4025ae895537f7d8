#pragma once
// A recorded RTCM 3 stream as whole messages, for tests that reorder or re-stamp them: each
// MSM message knows the GPS time of its epoch (decoded here from its own fields, on the week
// given), and the stream is written back with every frame's CRC-24Q computed afresh.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RtcmStream {
 public:
  struct Message {
    std::vector<uint8_t> frame;  // header and payload, without the CRC
    int number = 0;
    bool msm = false;         // MSM4-7 of GPS, GLONASS, Galileo or BDS
    char system = 0;          // 'G', 'R', 'E', 'C' for those
    double gpsSeconds = 0.0;  // MSM: epoch time in seconds since the GPS origin
  };

  // The frames of a recording whose MSM times lie in the given GPS week.
  RtcmStream(const std::vector<uint8_t>& bytes, int week);

  std::vector<Message>& Messages() { return messages_; }
  const std::vector<Message>& Messages() const { return messages_; }

  // Moves the epoch time of every MSM message (of one system when given) by seconds.
  void Shift(double seconds, char system = 0);
  // GPS-UTC of the instants the stream is moved to (18 s, the recording's own, until set):
  // the GLONASS times (UTC + 3 h) of every GLONASS MSM message are written afresh with it.
  void SetLeapSeconds(int gpsMinusUtc);
  // Writes a GLONASS day of week into every GLONASS MSM message, leaving its time of day.
  void SetGlonassDay(int day);
  // Writes a field (bit position from the frame start) into every message of a number.
  void SetField(int number, unsigned position, unsigned width, uint32_t value);
  // Leaves out every message for which which() holds.
  void Remove(const std::function<bool(const Message&)>& which);
  // Takes the message at index from and puts it before the message now at index to.
  void Move(size_t from, size_t to);
  // Index of the first MSM message of a system at a GPS time (seconds since the origin).
  size_t Find(char system, double gpsSeconds) const;

  std::vector<uint8_t> Bytes() const;

  // Satellites of an MSM message (PRN or slot), from its satellite mask.
  static std::vector<int> Satellites(const Message& message);

 private:
  void WriteTime(Message& message);

  std::vector<Message> messages_;
  int64_t gloMinusGpsMs_;
};

// The frames of a recording (header and payload, without the CRC) found by their own layout:
// preamble, length, CRC-24Q.
std::vector<std::vector<uint8_t>> RtcmFramesOf(const std::vector<uint8_t>& bytes);

// Calendar text "yyyy mm dd hh mm ss.sssssss" of seconds since the GPS origin, as a RINEX 3
// epoch line shows it, worked out here from the day count.
std::string RinexEpochText(double gpsSeconds);
