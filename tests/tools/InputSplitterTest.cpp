#include "tools/simulator/InputSplitter.h"

#include <gtest/gtest.h>

using simulator::InputSplitter;
using Kind = InputSplitter::Item::Kind;

namespace {

std::string Describe(const std::vector<InputSplitter::Item>& items) {
  std::string out;
  for (const auto& item : items) out += (item.kind == Kind::Line ? "L[" : "F[") + item.data + "]";
  return out;
}

}  // namespace

TEST(InputSplitter, CutsLinesAtEveryLineEndAndDropsEmptyOnes) {
  InputSplitter splitter;
  EXPECT_EQ(Describe(splitter.Feed("\r\nlog versiona\r\nunlog\nre")), "L[log versiona]L[unlog]");
  EXPECT_EQ(Describe(splitter.Feed("set\rfreset\r\n\r\n")), "L[reset]L[freset]");
}

TEST(InputSplitter, TakesABinaryFrameByItsHeaderLengthEvenWithLineEndsInside) {
  // 10-byte header, payload length 3, then its CRC-32; the payload holds CR and LF.
  const std::string frame("\xAA\x44\x12\x0A\x68\x66\x00\x00\x03\x00\r\n\x01\x97\xD2\x39\xC8", 17);
  InputSplitter splitter;
  std::vector<InputSplitter::Item> items;
  // Fed byte by byte, as a slow line delivers it.
  for (char c : "log a\r\n" + frame + "log b\r\n")
    for (auto& item : splitter.Feed(std::string(1, c))) items.push_back(item);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].data, "log a");
  EXPECT_EQ(items[1].kind, Kind::Frame);
  EXPECT_EQ(items[1].data, frame);
  EXPECT_EQ(items[2].data, "log b");
}

TEST(InputSplitter, HeaderLengthZeroCountsAsTenAndSyncInsideALineIsText) {
  const std::string frame("\xAA\x44\x12\x00\x68\x66\x00\x00\x00\x00\x9F\xF1\x4F\xF1", 14);
  InputSplitter splitter;
  const auto items = splitter.Feed(frame + "x\xAA\x44\x12y\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].data, frame);
  EXPECT_EQ(items[1].kind, Kind::Line);
  EXPECT_EQ(items[1].data, "x\xAA\x44\x12y");
}

TEST(InputSplitter, ResetDropsAHalfReceivedCommand) {
  InputSplitter splitter;
  splitter.Feed("log vers");
  splitter.Reset();
  EXPECT_EQ(Describe(splitter.Feed("reset\r\n")), "L[reset]");
}

// The commands a false frame covered are heard: at its claimed end when its CRC fails, or when
// it stops arriving. Its binary bytes are no part of the command behind them; a real frame inside
// it is still a frame.
TEST(InputSplitter, AFrameWhoseCrcFailsOrThatStopsGivesBackItsCommands) {
  const std::string good("\xAA\x44\x12\x00\x68\x66\x00\x00\x00\x00\x9F\xF1\x4F\xF1", 14);
  const std::string shortFalse("\xAA\x44\x12\x0A\x68\x66\x00\x00\x06\x00", 10);
  InputSplitter splitter;
  EXPECT_EQ(Describe(splitter.Feed(shortFalse + "log a\r\nlog b\r\n")), "L[log a]L[log b]");

  std::string claims1000("\xAA\x44\x12\x1C\x2B\x00\x00\x00\xCC\x03", 10);
  claims1000.append(18, '\x01');
  EXPECT_EQ(Describe(splitter.Feed(claims1000 + "log c\r\n" + good + "log d\r\n")), "");
  EXPECT_TRUE(splitter.InFrame());
  EXPECT_EQ(Describe(splitter.GiveUpFrame()), "L[log c]F[" + good + "]L[log d]");
  EXPECT_FALSE(splitter.InFrame());
  EXPECT_EQ(Describe(splitter.GiveUpFrame()), "");
}
