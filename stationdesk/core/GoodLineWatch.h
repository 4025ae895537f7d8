#pragma once
// Watches the received bytes for lines that are certainly text: an NMEA sentence or a receiver
// ASCII log whose checksum matches, or a receiver reply of a form the receiver sends, each also
// right behind binary bytes of another protocol. A chance frame start inside another protocol's
// binary must never cost such a line.

#include <cstdint>
#include <string>
#include <string_view>

class GoodLineWatch {
 public:
  // One received byte; true when it is the line feed that ends a good line (then Line()).
  bool Feed(uint8_t byte);
  // Whether this byte would end a good line, without taking it.
  bool WouldEndGoodLine(uint8_t byte) const;
  // The last good line with its line feed.
  const std::string& Line() const { return good_; }
  void Reset();
  // A byte that text lines may hold: printable ASCII, carriage return and tab.
  static bool CanBeText(uint8_t byte);
  // The good line at the end of a run of text bytes (without its line feed), or empty. A run
  // that is a whole line may also be any reply, echo or log of the receiver.
  static std::string_view GoodLineIn(std::string_view run, bool wholeLine);

 private:
  std::string run_;        // the text bytes since the last line feed or other byte
  bool wholeLine_ = true;  // no other byte since the last line feed
  std::string good_;
};
