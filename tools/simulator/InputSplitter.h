#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// Cuts the bytes a receiver gets into command lines and binary command frames.
// A line ends at CR, LF or CR LF; empty lines are dropped. A frame starts with 0xAA 0x44 0x12
// where a line would start, is as long as its header says and ends in the CRC-32 of its bytes.
// A frame whose CRC fails, or that stops arriving, was no frame: its bytes after the first are
// split again, so the commands a false header covered are heard.
class InputSplitter {
 public:
  struct Item {
    enum class Kind { Line, Frame } kind;
    std::string data;  // a line without its end, or the whole frame
  };

  std::vector<Item> Feed(std::string_view bytes);
  void Reset();  // drops a half-received line or frame
  bool InFrame() const { return inFrame_; }
  // The frame being received stopped before its end: its bytes after the first, split again.
  std::vector<Item> GiveUpFrame();

 private:
  void FeedByte(char c, std::vector<Item>& out);
  void FeedFrameByte(char c, std::vector<Item>& out);
  void SplitAgain(std::vector<Item>& out);
  size_t FrameLength() const;

  std::string pending_;
  bool inFrame_ = false;
};

}  // namespace simulator
