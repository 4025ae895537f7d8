#pragma once
// The byte link that the XMODEM sender talks through: the serial engine's port in the program,
// a scripted link in tests.

#include <cstddef>
#include <cstdint>

namespace flashloader {

class IByteLink {
 public:
  virtual ~IByteLink() = default;

  // Reads up to `capacity` bytes. Waits at most the link's read time-out (about 1 s) for the
  // first byte and returns once `capacity` bytes came or the line went quiet. Returns the count,
  // 0 when nothing came, or -1 when the port failed.
  virtual int Read(uint8_t* buffer, size_t capacity) = 0;
  // Writes every byte; false when the port failed.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Drops what the driver has received and not yet read.
  virtual void PurgeInput() = 0;
  virtual void Pause(int milliseconds) = 0;
};

}  // namespace flashloader
