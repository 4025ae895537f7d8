#include "flashloader/XmodemPacket.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>

using namespace flashloader;

TEST(Crc16Xmodem, KnownVectors) {
  const std::string_view check = "123456789";
  EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x31C3);
  EXPECT_EQ(Crc16Xmodem(nullptr, 0), 0x0000);
  const uint8_t a = 'A';
  EXPECT_EQ(Crc16Xmodem(&a, 1), 0x58E5);
}

TEST(XmodemPacket, CrcPacketPadsShortDataAndPutsCrcHighByteFirst) {
  std::vector<uint8_t> data(452);
  std::iota(data.begin(), data.end(), 0);
  const auto packet = BuildXmodemPacket(3, data.data(), data.size(), true);
  ASSERT_EQ(packet.size(), 1029u);
  EXPECT_EQ(packet[0], kStx);
  EXPECT_EQ(packet[1], 3);
  EXPECT_EQ(packet[2], 252);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), packet.begin() + 3));
  for (size_t i = 3 + 452; i < 3 + 1024; ++i) ASSERT_EQ(packet[i], kPadding) << i;
  const uint16_t crc = Crc16Xmodem(packet.data() + 3, 1024);
  EXPECT_EQ(packet[1027], crc >> 8);
  EXPECT_EQ(packet[1028], crc & 0xFF);
}

TEST(XmodemPacket, ChecksumPacketEndsWithLow8BitsOfSum) {
  std::vector<uint8_t> data(1024, 0xFF);
  const auto packet = BuildXmodemPacket(0, data.data(), data.size(), false);
  ASSERT_EQ(packet.size(), 1028u);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ(packet[2], 255);
  EXPECT_EQ(packet[1027], static_cast<uint8_t>(1024 * 0xFF));
}
