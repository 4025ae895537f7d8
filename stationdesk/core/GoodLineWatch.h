#pragma once
// Watches the received bytes for lines that are certainly text: an NMEA sentence whose checksum
// matches (also right behind binary bytes of another protocol) or a receiver reply. A chance
// frame start inside another protocol's binary must never cost such a line.

#include <cstdint>
#include <string>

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

 private:
  // A good line ending here, or empty.
  std::string GoodLineSoFar() const;

  std::string sentence_;  // from the last '$', while every byte since can be text
  bool inSentence_ = false;
  std::string line_;  // since the last line feed, while every byte can be text
  bool linePrintable_ = true;
  std::string good_;
};
