#pragma once
// Builds receiver binary log frames for tests, from the frame layout alone (not through the
// decoder under test).

#include <cstdint>
#include <string>
#include <vector>

struct RangeObsSpec {
  uint16_t prn = 1;
  uint16_t gloFrequency = 7;  // channel + 7
  double pseudorange = 20000000.0;
  double adr = -100000000.0;
  float doppler = 100.0f;
  float cn0 = 45.0f;
  float lockTime = 100.0f;
  uint32_t status = 0;
};

// Status word: system field (0 GPS, 1 GLONASS, 3 Galileo, 4 BDS, 5 QZSS), signal type, locks.
uint32_t StatusWord(unsigned systemField, unsigned signalType, bool secondAntenna = false,
                    bool phaseLock = true, bool parityKnown = true, bool codeLocked = true);

class LogFrameBuilder {
 public:
  LogFrameBuilder(uint16_t id, uint16_t week, uint32_t milliseconds);

  LogFrameBuilder& U8(uint8_t v);
  LogFrameBuilder& U16(uint16_t v);
  LogFrameBuilder& U32(uint32_t v);
  LogFrameBuilder& F32(float v);
  LogFrameBuilder& F64(double v);
  LogFrameBuilder& Zeros(size_t count);
  LogFrameBuilder& Text(const std::string& text, size_t width);
  LogFrameBuilder& MessageType(uint8_t type);

  std::vector<uint8_t> Build() const;
  size_t BodySize() const { return body_.size(); }

 private:
  uint16_t id_;
  uint16_t week_;
  uint32_t milliseconds_;
  uint8_t timeStatus_ = 180;
  uint8_t messageType_ = 0;
  std::vector<uint8_t> body_;
};

std::vector<uint8_t> RangeFrame(uint16_t week, uint32_t milliseconds,
                                const std::vector<RangeObsSpec>& observations);
// RANGECMP with records packed from the same values (pseudorange 1/128 m, ADR 1/256 cycle,
// Doppler 1/256 Hz, lock time 1/32 s, C/N0 - 20).
std::vector<uint8_t> RangeCmpFrame(uint16_t week, uint32_t milliseconds,
                                   const std::vector<RangeObsSpec>& observations);
std::vector<uint8_t> MarkTimeFrame(uint16_t week, uint32_t milliseconds, double markSeconds,
                                   uint32_t status = 0);

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& frame);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
