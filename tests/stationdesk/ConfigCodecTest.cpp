/*
 * Checks the conversions between the configuration pages and the receiver's bytes. Settings are
 * packed into command payloads, and replies are unpacked into a ConfigReplyBlock or Wi-Fi records
 * and read back, including replies that are cut short or announce too much. One test runs the
 * codecs through the frame dispatch table to the messages the pages get. The rest covers the texts
 * for stream details, the rules for tabs and choices, and the waits for a reply.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/config/ConfigReplyCodecs.h"
#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/config/StreamDetailText.h"
#include "stationdesk/config/WifiCodec.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/FrameTables.h"
#include "stationdesk/core/ReceiverState.h"
#include "tests/stationdesk/RecordingLinkSink.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}
void AppendDouble(Bytes& out, double v) {
  uint8_t raw[8];
  std::memcpy(raw, &v, 8);  // the test machine is little-endian, as the receiver is
  out.insert(out.end(), raw, raw + 8);
}
// Adds the characters alone. The configuration payload needs a 0 after each text, while the Wi-Fi
// payloads state the length beforehand, so the caller supplies either.
void AppendText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A data reply frame of the 10-byte form.
Bytes Reply(uint16_t id, const Bytes& payload) {
  return BuildCommandFrame(id, payload);
}

// A configuration reply payload written field by field.
Bytes ConfigPayload(uint8_t mode, std::string_view input, std::string_view output) {
  Bytes p;
  Append(p, {mode, 0x29, 0x00, 0x00, 0x20, 0x41});  // mask GPS+GLO+BDS, elevation 10.0f
  // Modes below 4 carry X, Y and Z; mode 4 leaves these 24 bytes out, and all that follows moves
  // forward.
  if (mode < 4)
    for (double v : {-2418145.1234, 5385997.5, 2405374.25}) AppendDouble(p, v);
  for (double v : {0.1, 0.2, 1.5}) AppendDouble(p, v);
  Append(p, {1, 7, 1});  // SD card; NTRIP client, RTCM3
  AppendText(p, input);
  // The leading 0 ends the input text; type and format of the output stream come after it.
  Append(p, {0, 3, 3});  // TCP server, nmea
  AppendText(p, output);
  // After the 0 that ends the output text come seven 16-bit periods, low byte first: C8 00 is 200,
  // E8 03 is 1000, D0 07 is 2000, three are zero, and 64 00 is 100.
  Append(p, {0, 0xC8, 0, 0xE8, 0x03, 0xD0, 0x07, 0, 0, 0, 0, 0, 0, 0x64, 0});
  return p;
}

}  // namespace

TEST(RtkConfigCodec, SetConfigPayloads) {
  RtkConfig config;
  config.constellationMask = 1;
  config.elevationMask = 10;
  config.position = {1, 2, 3};
  config.delta = {4, 5, 6};
  config.nmeaPeriods[0] = 200;
  Bytes expected;
  Append(expected, {0, 1, 0x00, 0x00, 0x20, 0x41});
  for (double v : {1, 2, 3, 4, 5, 6}) AppendDouble(expected, v);
  // Seven zeros stand for the log option and two empty streams of type, format and terminator. The
  // 14 bytes after them are the seven periods, the first being 200 as C8 00.
  Append(expected, {0, 0, 0, 0, 0, 0, 0, 0xC8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(PackSetConfigPayload(config), expected);

  config.positionMode = 4;  // RTCM antenna position: no X, Y, Z
  config.input = {StreamNtripClient, FormatRtcm3, "u:p@h:2101/M"};
  Bytes rtcm = PackSetConfigPayload(config);
  // The position takes away 24 bytes and the 12 characters of the detail text are added, so 75
  // becomes 63.
  EXPECT_EQ(rtcm.size(), expected.size() - 24 + 12);
  EXPECT_EQ(rtcm[0], 4);
  // Offset 31 is 6 bytes of mode and masks, 24 of antenna delta and 1 log option. The 15 bytes
  // from there are type, format, 12 characters and the terminator.
  const Bytes stream(rtcm.begin() + 31, rtcm.begin() + 46);
  Bytes expectedStream{7, 1};
  AppendText(expectedStream, "u:p@h:2101/M");
  expectedStream.push_back(0);
  EXPECT_EQ(stream, expectedStream);
}

TEST(RtkConfigCodec, AnElevationMaskThatIsNoAngleRefusesTheReply) {
  const uint32_t masks[] = {0x7F800000u /* inf */, 0x7FC00000u /* nan */, 0x4F000000u /* 2^31 */,
                            0xCF800000u /* -2^32 */, 0x42B60000u /* 91 */};
  for (uint32_t mask : masks) {
    Bytes payload = ConfigPayload(1, "", ":5000");
    // Overwrites the float at offsets 2 to 5, low byte first, and leaves the rest of the payload
    // valid, so the mask alone can be the reason for the refusal.
    for (size_t i = 0; i < 4; ++i) payload[2 + i] = static_cast<uint8_t>(mask >> (8 * i));
    ConfigReplyBlock block{};
    block[0] = 0x55;
    EXPECT_FALSE(UnpackConfigReply(BinaryFrame(Reply(GetConfig, payload)), block)) << mask;
    EXPECT_EQ(block[0], 0x55);  // the last good reply stays
  }
}

TEST(RtkConfigCodec, UnpacksRepliesWithAndWithoutPosition) {
  ConfigReplyBlock block{};
  Bytes frame = Reply(GetConfig, ConfigPayload(1, "user:pw@caster:2101/MOUNT", ":5000"));
  ASSERT_TRUE(UnpackConfigReply(BinaryFrame(frame), block));
  RtkConfig c = ReadConfigBlock(block);
  // A successful unpack marks the first byte of the block with 0xAA.
  EXPECT_EQ(block[0], 0xAA);
  EXPECT_EQ(c.positionMode, 1);
  EXPECT_EQ(c.constellationMask, 0x29);
  EXPECT_FLOAT_EQ(c.elevationMask, 10);
  EXPECT_DOUBLE_EQ(c.position[0], -2418145.1234);
  EXPECT_DOUBLE_EQ(c.delta[2], 1.5);
  EXPECT_EQ(c.logFileOption, 1);
  EXPECT_EQ(c.input.type, StreamNtripClient);
  EXPECT_EQ(c.input.detail, "user:pw@caster:2101/MOUNT");
  EXPECT_EQ(c.output.type, StreamTcpServer);
  EXPECT_EQ(c.output.format, FormatNmea);
  EXPECT_EQ(c.output.detail, ":5000");
  EXPECT_EQ(c.nmeaPeriods, (std::array<uint16_t, 7>{200, 1000, 2000, 0, 0, 0, 100}));

  frame = Reply(FactoryReset, ConfigPayload(4, "x", ""));
  ASSERT_TRUE(UnpackConfigReply(BinaryFrame(frame), block));
  c = ReadConfigBlock(block);
  EXPECT_EQ(c.positionMode, 4);
  // The block still held the position of the reply before, so a reply without one must set it to
  // zero and not leave the old coordinates.
  EXPECT_EQ(c.position, (std::array<double, 3>{}));
  EXPECT_DOUBLE_EQ(c.delta[0], 0.1);
  EXPECT_EQ(c.input.detail, "x");
  EXPECT_EQ(c.nmeaPeriods[6], 100);

  // A long text keeps 63 characters; the fields after it are still found.
  frame = Reply(GetConfig, ConfigPayload(1, std::string(70, 'a'), ""));
  ASSERT_TRUE(UnpackConfigReply(BinaryFrame(frame), block));
  c = ReadConfigBlock(block);
  EXPECT_EQ(c.input.detail, std::string(63, 'a'));
  EXPECT_EQ(c.output.type, StreamTcpServer);
}

TEST(RtkConfigCodec, RefusesRepliesCutShort) {
  Bytes payload = ConfigPayload(1, "abc", "");
  ConfigReplyBlock block{};
  block[10] = 0x55;
  // Tries every shorter length from 0 up, so the cut falls inside each field in turn. The frame
  // around it is built anew each time and is well formed; what is missing is payload.
  for (size_t length = 0; length < payload.size(); ++length) {
    Bytes frame =
        Reply(GetConfig, Bytes(payload.begin(), payload.begin() + static_cast<long>(length)));
    EXPECT_FALSE(UnpackConfigReply(BinaryFrame(frame), block)) << length;
  }
  EXPECT_EQ(block[10], 0x55);  // a refused reply leaves the block as it was
}

TEST(RtkConfigCodec, MasksAndRates) {
  for (unsigned mask : {0x01u, 0x08u, 0x20u, 0x09u, 0x29u})
    EXPECT_TRUE(IsSupportedConstellationMask(mask)) << mask;
  // One bit outside 0x01, 0x08 and 0x20 is enough for a refusal, as in 0x21 | 0x04, and so is an
  // empty mask.
  for (unsigned mask : {0x00u, 0x02u, 0x40u, 0x21u | 0x04u})
    EXPECT_FALSE(IsSupportedConstellationMask(mask)) << mask;
  // The period is in milliseconds and the text is the rate per second: 1000 / 200 = 5 and 1000 /
  // 2000 = 0.5. Period 0 has no rate and reads "off".
  const std::pair<uint16_t, const char*> rates[] = {
      {0, "off"}, {200, "5"}, {1000, "1"}, {2000, "0.5"}, {100, "10"}};
  for (const auto& [period, text] : rates) {
    EXPECT_EQ(NmeaRateText(period), text);
    EXPECT_EQ(NmeaPeriodFromRateText(text), period) << text;  // a refresh and save keeps the rate
  }
  EXPECT_EQ(NmeaPeriodFromRateText("OFF"), 0);
  EXPECT_FALSE(NmeaPeriodFromRateText(""));
  EXPECT_FALSE(NmeaPeriodFromRateText("-1"));
  // 5000 per second would be 0.2 ms, which whole milliseconds cannot hold, and a period of 0 would
  // mean off.
  EXPECT_FALSE(NmeaPeriodFromRateText("5000"));
  // One plain number or nothing: a text that is none does not turn the sentence off.
  for (const char* text : {"abc", "0x14", "2e1", "1 2", "-0", "5hz", "nan"})
    EXPECT_FALSE(NmeaPeriodFromRateText(text)) << text;
}

TEST(WifiCodec, ConnectPayload) {
  WifiApEntry record;
  record.cipher = CipherCode("aes");
  record.security = SecurityCode("WPA2");
  record.ssid = "lab";
  record.second = "12345678";
  // Two zeros, the two codes, then the lengths 3 and 8, with both texts joined and not terminated.
  // That is 6 + 11 = 17 bytes, and the frame adds 14.
  Bytes expected{0, 0, 1, 3, 3, 8};
  AppendText(expected, "lab12345678");
  EXPECT_EQ(PackWifiConnect(record), expected);
  EXPECT_EQ(BuildCommandFrame(WifiConnect, expected).size(), 14u + 17u);

  record.ssid = std::string(40, 's');
  record.second = std::string(30, 'p');
  Bytes cut = PackWifiConnect(record);
  // The length bytes must state the cut sizes, 29 and 19. With the old 40 and 30 the receiver
  // would look for the second text in the wrong place.
  EXPECT_EQ(cut[4], 29);
  EXPECT_EQ(cut[5], 19);
  EXPECT_EQ(cut.size(), 6u + 29u + 19u);
  EXPECT_EQ(CipherCode("WEP"), 0xFF);
}

// A password the receiver's field cannot hold is refused before anything is sent, never cut.
TEST(WifiCodec, APasswordLongerThanTheFieldIsRefused) {
  // 19 bytes is the longest password accepted, the same limit at which PackWifiConnect cuts. The
  // packing reports nothing, so this check has to come before it.
  EXPECT_EQ(WifiPasswordRefusal(std::string(19, 'p')), "");
  EXPECT_EQ(WifiPasswordRefusal(""), "");
  EXPECT_EQ(WifiPasswordRefusal(std::string(25, 'p')),
            "The password has 25 bytes; the receiver takes at most 19. Nothing was sent.");
  EXPECT_NE(WifiPasswordRefusal(std::string(63, 'p')), "");
}

TEST(WifiCodec, AccessPointListIsCutToItsFieldsAndPayload) {
  Bytes p{3};
  // Each entry is flag, signal, two codes and two text lengths, followed by the texts. The signal
  // byte is signed: 0xC4 is 196 - 256 = -60.
  Append(p, {1, 0xC4, 1, 3, 4, 0});
  AppendText(p, "home");
  Append(p, {0, 0xB0, 0, 0, 2, 0});
  AppendText(p, "xx");
  Append(p, {1, 0xD8, 2, 2, 3, 2});
  AppendText(p, "labpw");
  std::array<WifiApEntry, kWifiApEntries> entries;
  ASSERT_EQ(UnpackWifiApList(BinaryFrame(Reply(WifiApList, p)), entries), 3);
  EXPECT_EQ(entries[0].ssid, "home");
  EXPECT_EQ(SignalText(entries[0].signal), "NORMAL (-60)");
  EXPECT_EQ(entries[1].flag, 0);
  EXPECT_EQ(entries[2].ssid, "lab");
  EXPECT_EQ(entries[2].second, "pw");
  EXPECT_EQ(CipherText(entries[2].cipher), "TKIP");
  EXPECT_EQ(SecurityText(entries[2].security), "WPA");
  EXPECT_EQ(SecurityText(9), "UNKNOWN");

  // Announced counts and lengths beyond the fields or the payload.
  Bytes big{200};
  // The texts are cut to 29 and 19 characters, but the reader must skip the announced 60 + 40
  // bytes to reach the next entry. That one promises 255 bytes with none left, so it counts with
  // empty texts, and the payload's end stops the list at 2 despite the announced 200.
  Append(big, {1, 0, 0, 0, 60, 40});
  AppendText(big, std::string(100, 'n'));
  Append(big, {1, 0, 0, 0, 255, 255});
  ASSERT_EQ(UnpackWifiApList(BinaryFrame(Reply(WifiApList, big)), entries), 2);
  EXPECT_EQ(entries[0].ssid, std::string(29, 'n'));
  EXPECT_EQ(entries[0].second, std::string(19, 'n'));
  EXPECT_EQ(entries[1].ssid, "");

  Bytes many{255};
  for (int i = 0; i < 50; ++i) Append(many, {1, 0, 0, 0, 0, 0});
  // The payload holds 50 entries, more than the array has room for, so the count must stop at the
  // array's size.
  EXPECT_EQ(UnpackWifiApList(BinaryFrame(Reply(WifiApList, many)), entries), 40);
}

TEST(WifiCodec, ConnectionRecord) {
  // Five length bytes, then the five texts without separators: 11 characters, 2, two empty ones
  // and 30, the last cut to 19.
  Bytes p{11, 2, 0, 0, 30};
  AppendText(p, "192.168.1.9ap");
  AppendText(p, std::string(30, 'S'));
  WifiConnectionRecord record;
  ASSERT_TRUE(UnpackWifiStatus(BinaryFrame(Reply(WifiConnect, p)), record));
  EXPECT_EQ(record.texts[0], "192.168.1.9");
  EXPECT_EQ(record.texts[1], "ap");
  EXPECT_EQ(record.texts[4], std::string(19, 'S'));
  EXPECT_FALSE(UnpackWifiStatus(BinaryFrame(Reply(WifiConnect, {1, 2, 3})), record));
  // Lengths beyond the payload do not refuse the record as long as the five length bytes are
  // there: the first text takes the one character left and the others stay empty.
  Bytes longer{200, 200, 200, 200, 200, 'a'};
  ASSERT_TRUE(UnpackWifiStatus(BinaryFrame(Reply(WifiConnect, longer)), record));
  EXPECT_EQ(record.texts[0], "a");
  EXPECT_EQ(ConnectionStateText(3), "CONNECTED");
  EXPECT_EQ(ConnectionStateText(0), "NO ANY WIFI DEVIDE");
  // A code outside the table, here -1, still yields a text to show.
  EXPECT_EQ(ConnectionStateText(-1), "UNKNOWN");
  EXPECT_EQ(SignalText(-45), "NORMAL (-45)");
  EXPECT_EQ(SignalText(0), "STRONG (0)");
  EXPECT_EQ(SignalText(-80), "WEEK (-80)");
}

TEST(ConfigReplyCodecs, FillTheDispatchOfTheLink) {
  RecordingLinkSink sink;
  ReceiverState state;
  RecordingFlags recording;
  ReplyCodecs codecs;
  WifiReplyAreas wifi;
  // Has to run before the first dispatch, because the handlers reach the codecs through the
  // context. The Wi-Fi results land in the areas passed here, not in the message.
  InstallConfigReplyCodecs(codecs, wifi);
  ConfigReplyBlock block{};
  FrameHandlerContext context{sink, state, recording, codecs, block};
  CFrameDispatchTable table = MakeStationdeskFrameTable();

  Bytes list{1, 1, 0xC4, 1, 3, 2, 0, 'a', 'p'};
  table.Dispatch(BinaryFrame(Reply(WifiApList, list)), context);
  table.Dispatch(BinaryFrame(Reply(GetConfig, ConfigPayload(0, "", ""))), context);
  table.Dispatch(BinaryFrame(Reply(GetConfig, {1, 2, 3})), context);  // cut short: dropped
  auto data = sink.Messages(WM_BINARY_REPLY_DATA);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].target, LinkTarget::PageNetwork);
  EXPECT_EQ(data[0].lParam, 1);
  ASSERT_EQ(wifi.ApList().size(), 1u);
  EXPECT_EQ(wifi.ApList()[0].ssid, "ap");
  EXPECT_EQ(data[1].target, LinkTarget::SettingDialog);
  // Still the mask of the second frame, so the short third one neither posted a message nor
  // touched the block.
  EXPECT_EQ(ReadConfigBlock(block).constellationMask, 0x29);
}

TEST(StreamDetailText, FormsAndTheirReading) {
  NtripFields f{"u", "p", "h", "2101", "M"};
  DetailResult ntrip = NtripDetailText(f);
  ASSERT_EQ(ntrip.text, "u:p@h:2101/M");
  NtripFields back = ParseNtripDetail(ntrip.text);
  EXPECT_EQ(std::tie(back.user, back.password, back.host, back.port, back.mount),
            std::tie(f.user, f.password, f.host, f.port, f.mount));
  // The password is masked for NTRIP, where the text holds one; a TCP server detail is shown
  // unchanged.
  EXPECT_EQ(ShownDetailText(StreamNtripClient, ntrip.text), "u:***@h:2101/M");
  EXPECT_EQ(ShownDetailText(StreamTcpServer, ":5000"), ":5000");

  // Each row spoils one field of an otherwise valid set. The marks ':', '@' and '/' separate the
  // parts of the stored text, so a password like "p@ss" would make it split in another place when
  // read back. Line breaks get their own message.
  const std::pair<NtripFields, const char*> refused[] = {
      {{"u", "p", "", "2101", "M"}, "Please input caster host!"},
      {{"u", "p", "h", "", "M"}, "Please input port!"},
      {{"u", "p", "h", "2101", ""}, "Please input mount!"},
      {{"", "p", "h", "2101", "M"}, "Please input User-ID!"},
      {{"u", "", "h", "2101", "M"}, "Please input passwd!"},
      {{"u", "p@ss", "h", "2101", "M"},
       "The User-ID and the passwd must not hold ':', '@' or '/'."},
      {{"u", "p", "h", "2101", "M:1"}, "The mount must not hold blanks or ':'."},
      {{"u", "p", "h", "2101", "MP 1"}, "The mount must not hold blanks or ':'."},
      {{"u", "p", "my host", "2101", "M"},
       "The caster host must not hold blanks, ':', '@' or '/'."},
      {{"u", "p", "h/x", "2101", "M"}, "The caster host must not hold blanks, ':', '@' or '/'."},
      {{"u", "p\r\n", "h", "2101", "M"},
       "The input must not hold line breaks or control characters."},
  };
  for (const auto& [fields, message] : refused) EXPECT_EQ(NtripDetailText(fields).refusal, message);

  EXPECT_EQ(SerialDetailText("57600"), "ttyS6:57600");
  EXPECT_EQ(SerialDetailRate("ttyS6:57600"), "57600");
  EXPECT_EQ(TcpClientDetailText("10.0.0.1", "9000").text, "10.0.0.1:9000");
  EXPECT_EQ(ParseTcpClientDetail("10.0.0.1:9000").port, "9000");
  EXPECT_EQ(TcpClientDetailText("", "9000").refusal, "Please input address!");
  EXPECT_EQ(TcpClientDetailText("my host", "9000").refusal,
            "The address must not hold blanks or ':'.");
  // A server needs no address, so its text begins with the ':' and the port follows.
  EXPECT_EQ(TcpServerDetailText("5000").text, ":5000");
  EXPECT_EQ(ParseTcpServerPort(":5000"), "5000");
  // A port is one number the receiver can open: a ':' would cut it on the way back.
  for (const char* port : {"50:00", "abc", "0", "65536", "5000 ", "-1", "99999999"}) {
    EXPECT_EQ(TcpServerDetailText(port).refusal, kBadPort) << port;
    EXPECT_EQ(TcpClientDetailText("10.0.0.1", port).refusal, kBadPort) << port;
  }
  EXPECT_EQ(NtripDetailText({"u", "p", "h", "21x01", "M"}).refusal, kBadPort);
  EXPECT_EQ(TcpServerDetailText("65535").text, ":65535");
  EXPECT_EQ(StreamKindOf(2)->types.size(), 2u);
  // An unknown kind gives a null pointer, so a caller must test the result before using it.
  EXPECT_EQ(StreamKindOf(3), nullptr);
}

TEST(ConfigPageRules, TabsOnlyForTheirModel) {
  EXPECT_FALSE(ConfigTabsBuilt("230"));
  EXPECT_TRUE(ConfigTabsBuilt("210"));
  // Both conditions must hold: the first argument is true and the model name contains 210, in any
  // letter case and with other text around it.
  EXPECT_TRUE(ConfigTabAllowed(true, "kr210-pro"));
  EXPECT_FALSE(ConfigTabAllowed(false, "KR210"));
  EXPECT_FALSE(ConfigTabAllowed(true, "KR230"));
  EXPECT_EQ(ChooseFrameRoute(false), FrameRoute::NoLink);  // a running replay takes no frame
}

TEST(ConfigPageRules, WaitsEndByTheirOwnReplyOrTheirTimeOut) {
  CommandWait rtk(kRtkReplyTicks);
  rtk.Start(FactoryReset);
  RtkResultOutcome reset = RtkResult(FactoryReset, true);
  EXPECT_EQ(reset.text, "Succeed to reset factory.");
  // The success text is shown, but the wait goes on after a factory reset, unlike after a
  // SetConfig result. No further reply comes in this test, so the ticks have to end it.
  EXPECT_FALSE(reset.endsWait);
  for (int tick = 1; tick < kRtkReplyTicks; ++tick) EXPECT_FALSE(rtk.Tick()) << tick;
  EXPECT_TRUE(rtk.Tick());  // the eleventh tick gives up, so the page is not busy for good
  EXPECT_FALSE(rtk.Busy());
  EXPECT_TRUE(RtkResult(SetConfig, false).endsWait);
  EXPECT_EQ(RtkResult(GetConfig, false).text, "Faild to get config.");

  CommandWait wifi(kWifiReplyTicks);
  wifi.Start(WifiApList);
  EXPECT_FALSE(wifi.Answer(WifiStatus));  // the status poll does not end a scan's wait
  EXPECT_TRUE(wifi.Busy());
  EXPECT_FALSE(wifi.Tick());
  EXPECT_FALSE(wifi.Tick());
  EXPECT_FALSE(wifi.Tick());
  // Three ticks pass and the fourth gives up. The same object can then be started again for
  // another command.
  EXPECT_TRUE(wifi.Tick());
  wifi.Start(WifiConnect);
  EXPECT_TRUE(wifi.Answer(WifiConnect));
  EXPECT_FALSE(wifi.Busy());
  // An answered wait must stay quiet: a later tick may not report a time-out for a command that
  // already got its reply.
  EXPECT_FALSE(wifi.Tick());
}

TEST(StreamDetailText, ConnectionSettingsChoices) {
  // The same index means something else for each kind: 1 is a TCP server for the solution output
  // but serial for the base output, and 2 is a client for base input and a server for base output.
  EXPECT_EQ(OptionsFor(KindSolutionOutput, 1), StreamOptions::TcpServer);
  EXPECT_EQ(OptionsFor(KindBaseOutput, 1), StreamOptions::Serial);
  EXPECT_EQ(OptionsFor(KindBaseInput, 2), StreamOptions::TcpClient);
  EXPECT_EQ(OptionsFor(KindBaseOutput, 2), StreamOptions::TcpServer);
  EXPECT_EQ(OptionsFor(KindBaseInput, 3), StreamOptions::NtripClient);
  EXPECT_EQ(OptionsFor(KindBaseInput, 0), StreamOptions::None);

  StreamAccept ntrip = AcceptStreamSettings(KindBaseInput, 3, true, 0, "u:p@h:2101/M");
  EXPECT_EQ(ntrip.refusal, "");
  EXPECT_EQ(ntrip.type, StreamNtripClient);
  EXPECT_EQ(ntrip.format, FormatRtcm3);
  // With type index 0 there is no stream to describe, so neither a chosen format nor a detail text
  // is asked for.
  StreamAccept none = AcceptStreamSettings(KindBaseInput, 0, false, 0, "");
  EXPECT_EQ(none.refusal, "");
  EXPECT_EQ(none.type, StreamNone);
  // Format index 0 depends on the kind as well: NMEA for the solution output, RTCM3 for the base
  // input above.
  EXPECT_EQ(AcceptStreamSettings(KindSolutionOutput, 1, true, 0, ":5000").format, FormatNmea);
  // An index of -1 is refused as a type. The two checks below pass a valid type and then fail on
  // one thing each, the unchosen format and the empty detail.
  EXPECT_EQ(AcceptStreamSettings(KindBaseInput, -1, false, 0, "").refusal, "Invalid Stream Type");
  EXPECT_EQ(AcceptStreamSettings(KindBaseInput, 1, false, 0, "ttyS6:9600").refusal,
            "Invalid Format");
  EXPECT_EQ(AcceptStreamSettings(KindBaseInput, 1, true, 0, "").refusal, "No detail data!");
}
