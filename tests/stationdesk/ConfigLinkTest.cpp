// Base and rover configuration round trips over the real serial link against the simulated
// receiver: read-back, edit, Config&Save, then a read-back that must show the edit and nothing
// else.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RealClock.h"
#include "stationdesk/config/ConfigReplyCodecs.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/FixedPositionDeleter.h"
#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/config/SerialConfigSender.h"
#include "stationdesk/config/WifiCodec.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/link/StationdeskLinks.h"
#include "tests/stationdesk/RecordingLinkSink.h"
#include "tools/simulator/ConfigCommandHandler.h"
#include "tools/simulator/ConfigFrameHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

// Limit for each wait on the link or the simulator. These waits sit in ASSERT_TRUE, so one that
// runs out ends the test at that point instead of letting later checks read half-arrived data.
constexpr auto kWait = 10000ms;

// A reply of the wrong size is reported by the EXPECT, which does not stop the function, so the
// copy is bounded by the smaller of the two sizes. A short reply leaves the rest of the block
// zero, and the excess of a long one is dropped.
ConfigReplyBlock BlockOf(const RecordedMessage& message) {
  ConfigReplyBlock block{};
  EXPECT_EQ(message.bytes.size(), block.size());
  std::copy_n(message.bytes.begin(), std::min(block.size(), message.bytes.size()), block.begin());
  return block;
}

// The serial sender, with every text it was handed kept for the test.
class KeepingSender : public IConfigSender {
 public:
  explicit KeepingSender(CSerialConnection& serial) : serial_(serial) {}
  bool LinkOpen() const override { return serial_.LinkOpen(); }
  bool SendText(std::string_view text) override {
    // Kept before the send, so a text whose send fails is recorded too. An empty list therefore
    // means that no caller even tried to send.
    texts.emplace_back(text);
    return serial_.SendText(text);
  }
  std::vector<std::string> texts;

 private:
  SerialConfigSender serial_;
};

// Fixture that joins a simulated receiver to the real link code over a serial port. Members are
// destroyed in reverse order of declaration, so the sender goes before the links whose serial
// connection it uses, and the links go before the sink and the clock they were built with. Keep
// that order when adding members.
class ConfigLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    sim.SetPacing(false);
    sim.AddHandler(receiver);
    links = std::make_unique<StationdeskLinks>(sink, clock);
    links->recording.enabled = false;
    // The port path comes from the simulator, so the simulator must have been started above.
    links->Serial().SetPort(sim.SlavePath(), 115200);
    sender = std::make_unique<KeepingSender>(links->Serial());
  }

  // Called by each test after it has set up the receiver's logs or reply mode, so the link meets
  // the receiver in that state from the first byte. The connect request is already set when the
  // links start, and the wait makes sure the port is open before anything is sent.
  void Connect() {
    links->requests.serialConnectRequest.Set();
    links->Start();
    ASSERT_TRUE(sink.WaitFor([&](auto&) { return links->Serial().IsOpen(); }, kWait));
  }

  // Waits for the n-th completed read-back and seeds the edited maps as the dialog does.
  void AwaitReadback(size_t n) {
    // The sink keeps its messages, so n counts from the start of the test and not from the last
    // call. A second read-back has to be awaited with 2, as asking for 1 again would be satisfied
    // at once by the old message.
    ASSERT_TRUE(sink.WaitFor(
        [n](auto& s) { return s.Messages(WM_CONFIG_REPLIES_PARSED).size() >= n; }, kWait));
    CompleteReadback(links->state, logs);
  }

  LogConfigBlock& Received() { return links->state.receivedLogConfig; }

  // What a base message page shows for one port, looked up as the page does.
  std::vector<std::string> ShownBasePage(std::span<const MessageRow> rows, LogPort port) {
    // Held over the whole loop, so all texts come from one state of the map and the looked-up
    // entry is turned into text before the lock is released.
    platform::ReaderWriterLock::Exclusive lock(links->state.receiverStateLock);
    std::vector<std::string> texts;
    for (const MessageRow& row : rows)
      texts.push_back(
          BasePageBoxText(LookUpEntry(Received().portLogMaps[port], std::string(row.name))));
    return texts;
  }

  // Pages are indexed by the port's place in kDiffPorts and not by the LogPort value: page 0 is
  // COM1 and page 3 is the receiver's file. They are returned by value, so a test can edit them as
  // a user would without touching the received maps.
  std::array<RoverPage, 4> ShownRoverPages() {
    platform::ReaderWriterLock::Exclusive lock(links->state.receiverStateLock);
    std::array<RoverPage, 4> pages;
    for (size_t p = 0; p < kDiffPorts.size(); ++p)
      FillRoverPage(Received().portLogMaps[kDiffPorts[p].port], pages[p]);
    return pages;
  }

  platform::RealClock clock;
  RecordingLinkSink sink;
  simulator::ReceiverSimulator sim;
  std::shared_ptr<simulator::ConfigCommandHandler> receiver =
      std::make_shared<simulator::ConfigCommandHandler>();
  std::unique_ptr<StationdeskLinks> links;
  std::unique_ptr<KeepingSender> sender;
  LogConfigChoice logs;
  // An alias into logs, so what a page stores through edited is what the save functions read
  // through logs. It must stay declared after logs, which it is bound to.
  PortLogMaps& edited = logs.edited;
};

}  // namespace

// Runs three read-backs with two saves between them. The first save carries one changed log, the
// second none, and the receiver's own state is checked after each as well as the text that was
// sent.
TEST_F(ConfigLinkTest, BaseSaveChangesOnlyWhatTheUserChanged) {
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 10);
  receiver->SetLog("COM1", "RTCM1074", "ONTIME", 1);
  receiver->SetLog("COM2", "CMROBS", "ONTIME", 1);
  receiver->SetLog("COM2", "GPGGA", "ONTIME", 1);
  Connect();
  StartReadback(ConfigDialog::Base, links->state, *sender);
  AwaitReadback(1);
  EXPECT_EQ(Received().logListText, "COM1");
  EXPECT_EQ(Received().logFileMode, "MANUAL");

  // The user types a position and an antenna height and sets RTCM1005 to 5 s on COM1.
  std::vector<std::string> texts = ShownBasePage(Rtcm3Messages(), PortCom1);
  EXPECT_EQ(texts[0], "ontime 10");
  texts[0] = "ontime 5";
  // Stores the page in the edited map and sends nothing; an empty result means that the page was
  // accepted. The save further down finds the change by comparing the edited map with the received
  // one.
  ASSERT_EQ(FinishBasePage(Rtcm3Messages(), texts, KindRtcm3, edited[PortCom1]), "");
  BaseSaveForm form{
      AngleForm::Degrees, BasePositionSource::Fixed, "22.5", "113.25", "10", "", "1.5"};
  ConfigSaveResult save = BaseConfigSave(form, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  // The height sent is the marker height plus the antenna height, 10 + 1.5 = 11.5000. RTCM1005 is
  // the one log line, because RTCM1074 and CMROBS are the same on both sides and the base dialog
  // leaves GPGGA alone. The log requests after saveconfig make the receiver report itself again,
  // which is the read-back awaited next.
  EXPECT_EQ(save.text,
            "posave off\r\nfix position 22.5 113.25 11.5000\r\nTHISANTENNASET height 1.5\r\n"
            "log com1 RTCM1005 ontime 5.00\r\n"
            "saveconfig\r\nlog loglist\r\nlog posavea\r\nlog fixa\r\nlog THISANTENNAA\r\nlog "
            "logfilea\r\n");
  AwaitReadback(2);
  EXPECT_EQ(receiver->SaveCount(), 1);
  EXPECT_EQ(receiver->FixedPosition(), "POSITION 22.5 113.25 11.5000");
  EXPECT_DOUBLE_EQ(receiver->Logs("COM1").at("RTCM1005").period, 5);
  EXPECT_EQ(receiver->Logs("COM1").count("RTCM1074"), 1u);
  EXPECT_EQ(receiver->Logs("COM2").count("CMROBS"), 1u);

  // Shown again and saved without a change: nothing but the position goes out, and the height
  // stays where it is.
  std::string height = MarkerHeightText(Received().fixedHeight, Received().antenna);
  // The receiver reports 11.5000, and the antenna height is taken off again: 11.5 - 1.5 = 10. If
  // the dialog showed 11.5 instead, the next save would add the antenna once more and send 13.
  EXPECT_EQ(height, "10.0000");
  form = {AngleForm::Degrees,
          BasePositionSource::Fixed,
          Received().fixedLatitude,
          Received().fixedLongitude,
          height,
          "",
          Received().antenna};
  save = BaseConfigSave(form, links->state, logs, *sender);
  EXPECT_EQ(save.text,
            "posave off\r\nfix position 22.5 113.25 11.5000\r\nTHISANTENNASET height 1.5\r\n" +
                std::string(kBaseSaveTail));
  AwaitReadback(3);
  EXPECT_EQ(receiver->FixedPosition(), "POSITION 22.5 113.25 11.5000");
  // RTCM1005 and RTCM1074 are both still on, so the unchanged save removed neither.
  EXPECT_EQ(receiver->Logs("COM1").size(), 2u);
}

// The edited maps live on while the link moves from one receiver to another. The test shows that a
// read-back replaces them, so choices made for the first receiver are not sent to the second.
TEST_F(ConfigLinkTest, ASaveSendsOnlyTheUsersChangeAlsoToAnotherReceiver) {
  receiver->SetLog("COM1", "RTCM1005", "ONTIME", 10);
  receiver->SetLog("COM2", "GPGGA", "ONTIME", 1);
  Connect();
  // On this receiver the user chooses rover logs and saves them.
  StartReadback(ConfigDialog::Rover, links->state, *sender);
  AwaitReadback(1);
  std::array<RoverPage, 4> pages = ShownRoverPages();
  // The second value picks the form of the log: 0 is the plain name, 1 the A form and 2 the B
  // form. A log without a choice of form, such as GPVTG, has -1.
  pages[0][11] = {"OnChanged", 2};   // GPSEPHEMB
  pages[0][2] = {"ontime 1", -1};    // GPVTG
  pages[0][14] = {"ontime 0.2", 2};  // RANGEB
  pages[3][24] = {"ONMARK", 2};      // MARKTIMEB to the receiver's file
  ConfigSaveResult save = RoverConfigSave(pages, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  // Commands follow the port order and then the names, not the order of the edits: GPSEPHEMB sorts
  // before GPVTG and RANGEB, and the file's log comes last. Triggers go out in lower case however
  // they were typed.
  EXPECT_EQ(save.text,
            "log com1 GPSEPHEMB onchanged\r\nlog com1 GPVTG ontime 1.00\r\n"
            "log com1 RANGEB ontime 0.20\r\nlog file MARKTIMEB onmark\r\n" +
                std::string(kRoverSaveTail));
  AwaitReadback(2);
  ShownRoverPages();

  // The link now goes to a fresh receiver; the base dialog reads it and the user sets one
  // message. Only that goes out: nothing of the other receiver's choices.
  receiver->ResetToFactory();
  StartReadback(ConfigDialog::Base, links->state, *sender);
  AwaitReadback(3);
  ShownRoverPages();
  std::vector<std::string> texts = ShownBasePage(Rtcm3Messages(), PortCom2);
  EXPECT_EQ(texts[0], "OFF");
  texts[0] = "ontime 1";
  ASSERT_EQ(FinishBasePage(Rtcm3Messages(), texts, KindRtcm3, edited[PortCom2]), "");
  BaseSaveForm form;  // no fixed position was reported: no position source
  save = BaseConfigSave(form, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  // The rover logs saved earlier would show up here as further log lines if the third read-back
  // had left them in the edited maps.
  EXPECT_EQ(save.text, "log com2 RTCM1005 ontime 1.00\r\n" + std::string(kBaseSaveTail));
  AwaitReadback(4);
  EXPECT_TRUE(receiver->Logs("COM1").empty());
  EXPECT_TRUE(receiver->Logs("FILE").empty());
  EXPECT_EQ(receiver->Logs("COM2").size(), 1u);
  // Saved again unchanged: nothing but the tail.
  EXPECT_EQ(BaseConfigSave(form, links->state, logs, *sender).text, kBaseSaveTail);
}

// Feeds one faulty field at a time and expects the refusal that belongs to it. The link is open
// throughout, so a refusal cannot be mistaken for a missing connection.
TEST_F(ConfigLinkTest, EveryBadFieldIsRefusedAndNothingIsSent) {
  using T = AngleForm;
  const std::string lat = "The Lat value must be one number from -90 to 90.";
  const std::string lng = "The Lng value must be one number from -180 to 180.";
  const std::string height = "The Height(MSL) value must be one number from -1000 to 10000.";
  const std::string ddmm =
      "The Lat value must be one DDmm.mm number (minutes below 60) from -90 to 90 degrees.";
  const std::string antenna = "The Antenna Height should be 0~10";
  struct Case {
    T type;
    std::string lat, lng, height, timeout, antenna, refusal;
  };
  // The other fields of a row are good, so the refusal must come from the faulty one. In the DDmm
  // rows, 2275 is 22 degrees with 75 minutes, and 9100 is 91 degrees. Texts such as 0x10, 1e1, nan
  // and inf are included because the C library's number parsing takes them, and -0.9 because
  // cutting it to a whole number would give 0, which is in range.
  const Case cases[] = {
      {T::Degrees, "22.5 113", "113.25", "10", "", "", lat},
      {T::Degrees, "abc", "113.25", "10", "", "", lat},
      {T::Degrees, "91", "113.25", "10", "", "", lat},
      {T::Degrees, "91 abc x", "113.25", "10", "", "", lat},
      {T::Degrees, "nan", "113.25", "10", "", "", lat},
      {T::Degrees, "0x10", "113.25", "10", "", "", lat},
      {T::Degrees, "1e1", "113.25", "10", "", "", lat},
      {T::Degrees, "22.5.1", "113.25", "10", "", "", lat},
      {T::Degrees, std::string(5000, '2'), "113.25", "10", "", "", lat},
      {T::Degrees, "22.5", "180.5", "10", "", "", lng},
      {T::Degrees, "22.5", "-", "10", "", "", lng},
      {T::Degrees, "22.5", "113.25", "10 20", "", "", height},
      {T::Degrees, "22.5", "113.25", "inf", "", "", height},
      {T::Degrees, "22.5", "113.25", "10", "", "abc", antenna},
      {T::Degrees, "22.5", "113.25", "10", "", "-0.9", antenna},
      {T::Degrees, "22.5", "113.25", "10", "", "1.5 2", antenna},
      {T::DegreesMinutes, "abc", "11315", "10", "", "", ddmm},
      {T::DegreesMinutes, "2275", "11315", "10", "", "", ddmm},
      {T::DegreesMinutes, "9100", "11315", "10", "", "", ddmm},
      {T::DegreesMinutesSeconds, "22,30,0 x", "113,15,0", "10", "", "",
       "The lat value must be XXX,XX,XX"},
      {T::DegreesMinutesSeconds, "22,60,0", "113,15,0", "10", "", "",
       "The lat value must be XXX,XX,XX"},
      {T::DegreesMinutesSeconds, "22,30,0", "181,0,0", "10", "", "",
       "The lng value must be XXX,XX,XX"},
  };
  Connect();
  for (const Case& c : cases) {
    BaseSaveForm form{c.type,   BasePositionSource::Fixed, c.lat, c.lng, c.height, c.timeout,
                      c.antenna};
    ConfigSaveResult save = BaseConfigSave(form, links->state, logs, *sender);
    // The latitude is cut to 20 characters in the failure message because one row is 5000
    // characters long.
    EXPECT_EQ(save.refusal, c.refusal)
        << c.lat.substr(0, 20) << " " << c.lng << " " << c.height << " " << c.antenna;
    EXPECT_FALSE(save.sent);
  }
  // Covers a word that is not a keyword, a zero time, a single extra number, a negative time and a
  // repeated RTK. The good save below shows a full form that is taken: one time, two more numbers
  // and one RTK.
  for (const char* timeout : {"0.5 abc", "0", "0.5 1", "-1", "0.5 RTK RTK"}) {
    BaseSaveForm form{T::Degrees, BasePositionSource::Averaging, "", "", "", timeout, ""};
    EXPECT_EQ(BaseConfigSave(form, links->state, logs, *sender).refusal, kPosaveRefusal) << timeout;
  }
  // Must stand before the good save, which adds its own text to the list.
  EXPECT_TRUE(sender->texts.empty());
  // The link works: a good save after them goes out.
  BaseSaveForm good{T::Degrees, BasePositionSource::Averaging, "", "", "", "0.0100 0 0 RTK", "1.5"};
  ConfigSaveResult save = BaseConfigSave(good, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  EXPECT_EQ(save.text, "fix none\r\nposave on 0.0100 0 0 RTK\r\nTHISANTENNASET height 1.5\r\n" +
                           std::string(kBaseSaveTail));
  // This is the last command of the base tail, so once it has arrived the whole save has. The
  // first command received is then the save's own first one, which shows from the receiver's side
  // that nothing went out before it.
  ASSERT_TRUE(sim.WaitForCommand("log logfilea", kWait));
  EXPECT_EQ(sim.ReceivedCommands().front(), "fix none");
}

// RANGE is on in its B form and is switched to the A form. A form is part of the log's name for
// the receiver, so the switch has to turn one log on and another off.
TEST_F(ConfigLinkTest, RoverSaveSwitchesAFormAndReadsItBack) {
  receiver->SetLog("COM1", "GPGGA", "ONTIME", 1);
  receiver->SetLog("COM1", "RANGEB", "ONTIME", 1);
  receiver->SetLog("FILE", "GPSEPHEMB", "ONCHANGED", 0);
  Connect();
  StartReadback(ConfigDialog::Rover, links->state, *sender);
  AwaitReadback(1);
  std::array<RoverPage, 4> pages = ShownRoverPages();
  EXPECT_EQ(pages[3][11].trigger, "ONCHANGED");
  pages[0][14].format = 1;  // RANGE in ASCII on COM1
  ConfigSaveResult save = RoverConfigSave(pages, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  // GPGGA on COM1 and GPSEPHEMB on the file are on in both maps with the same trigger and period,
  // so they cause no command.
  EXPECT_EQ(save.text,
            "log com1 RANGEA ontime 1.00\r\nunlog com1 RANGEB\r\n" + std::string(kRoverSaveTail));
  AwaitReadback(2);
  pages = ShownRoverPages();
  EXPECT_EQ(pages[0][14].format, 1);
  EXPECT_EQ(pages[0][14].trigger, "ontime 1");
  EXPECT_EQ(receiver->Logs("FILE").at("GPSEPHEMB").trigger, "ONCHANGED");
  EXPECT_EQ(RoverConfigSave(pages, links->state, logs, *sender).text, std::string(kRoverSaveTail));
}

// Turns on a log for every row of all four ports and then changes each of them, so that the save
// text outgrows the serial send buffer and has to be divided.
TEST_F(ConfigLinkTest, ALongSaveGoesOutWholeInPieces) {
  for (const char* port : {"COM1", "COM2", "USB", "FILE"})
    for (const RoverLogRow& row : RoverLogTable())
      if (row.form == 2 || row.log->formatBox == 0) receiver->SetLog(port, row.name, "ONTIME", 1);
  Connect();
  StartReadback(ConfigDialog::Rover, links->state, *sender);
  AwaitReadback(1);
  std::array<RoverPage, 4> pages = ShownRoverPages();
  for (RoverPage& page : pages)
    for (RoverBoxes& boxes : page) {
      // Logs in the B form move to the A form and keep their period of 1 s, since an ASCII form at
      // 0.2 s would be refused as too fast. Logs without a form get the new period instead, so
      // both kinds of row produce commands.
      if (boxes.format == 2) boxes.format = 1;
      if (boxes.format == -1) boxes.trigger = "ontime 0.2";
    }
  ConfigSaveResult save = RoverConfigSave(pages, links->state, logs, *sender);
  ASSERT_TRUE(save.sent);
  // Guards the purpose of the test: a text that fitted the buffer would go out in one piece and
  // the checks below would prove nothing about dividing it.
  ASSERT_GT(save.text.size(), CSerialConnection::kSendBufferSize);
  // The requests for this read-back stand at the end of the text, so its arrival shows that the
  // last piece reached the receiver.
  AwaitReadback(2);
  for (const char* port : {"COM1", "COM2", "USB", "FILE"}) {
    auto logs = receiver->Logs(port);
    // The count is the same as before the save, because every A form that was turned on replaced
    // one B form. A command lost or broken between two pieces would change the count or leave a
    // RANGEB behind.
    EXPECT_EQ(logs.size(), 26u) << port;
    EXPECT_FLOAT_EQ(static_cast<float>(logs.at("GPGST").period), 0.2f) << port;
    EXPECT_EQ(logs.count("RANGEA"), 1u) << port;
    EXPECT_EQ(logs.count("RANGEB"), 0u) << port;
  }
}

namespace {

// Adds the binary command frames to the serial fixture: a second handler answers them in the
// simulator, and codecs on the link turn the answers into messages. Both are installed in SetUp,
// before a test calls Connect, so no reply can arrive without its codec.
class ConfigFrameLinkTest : public ConfigLinkTest {
 protected:
  void SetUp() override {
    ConfigLinkTest::SetUp();
    sim.AddHandler(frames);
    InstallConfigReplyCodecs(links->codecs, wifi);
  }

  // Counts all data replies since the start of the test, so the waits compare with a running
  // total: at least 1 after the first request, at least 2 after the second.
  size_t DataReplies() const { return sink.Messages(WM_BINARY_REPLY_DATA).size(); }

  std::shared_ptr<simulator::ConfigFrameHandler> frames =
      std::make_shared<simulator::ConfigFrameHandler>();
  WifiReplyAreas wifi;
};

}  // namespace

TEST_F(ConfigFrameLinkTest, SavedRtkConfigurationReadsBack) {
  Connect();
  RtkConfig config;
  config.positionMode = 1;
  config.constellationMask = 0x21;
  config.elevationMask = 15;
  // The fractions are halves, quarters and eighths, which a double holds exactly. That is why the
  // position can be compared for equality after the round trip.
  config.position = {-2418145.5, 5385997.25, 2405374.125};
  config.output = {StreamTcpServer, FormatRtcm3, ":5000"};
  config.nmeaPeriods = {1000, 0, 2000, 0, 0, 0, 200};
  ASSERT_TRUE(
      links->Serial().SendBytes(BuildCommandFrame(SetConfig, PackSetConfigPayload(config))));
  // The result message has to be in before the configuration is requested, so that the read-back
  // is known to follow the accepted save.
  ASSERT_TRUE(
      sink.WaitFor([](auto& s) { return !s.Messages(WM_BINARY_REPLY_RESULT).empty(); }, kWait));
  EXPECT_EQ(sink.Messages(WM_BINARY_REPLY_RESULT)[0].wParam, SetConfig);

  ASSERT_TRUE(links->Serial().SendBytes(BuildCommandFrame(GetConfig, {})));
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return DataReplies() >= 1; }, kWait));
  auto data = sink.Messages(WM_BINARY_REPLY_DATA);
  EXPECT_EQ(data[0].target, LinkTarget::SettingDialog);
  RtkConfig back = ReadConfigBlock(BlockOf(data[0]));
  EXPECT_EQ(back.positionMode, 1);
  EXPECT_EQ(back.constellationMask, 0x21);
  EXPECT_EQ(back.position, config.position);
  EXPECT_EQ(back.output.detail, ":5000");
  EXPECT_EQ(back.nmeaPeriods, config.nmeaPeriods);
  // The rate is the inverse of the period: 1000 / 2000 gives 0.5.
  EXPECT_EQ(NmeaRateText(back.nmeaPeriods[2]), "0.5");
}

// Two replies in a row: each message carries its own copy, which the next reply leaves alone
// (the thread-sanitizer build checks that no byte is shared with the link thread).
TEST_F(ConfigFrameLinkTest, EachConfigurationReplyIsPostedAsItsOwnCopy) {
  Connect();
  RtkConfig config;
  config.elevationMask = 15;
  // 60000 does not fit a signed 16-bit number, so a period squeezed into one on the way would come
  // back changed.
  config.nmeaPeriods = {1000, 0, 3000, 0, 0, 0, 60000};
  ASSERT_TRUE(
      links->Serial().SendBytes(BuildCommandFrame(SetConfig, PackSetConfigPayload(config))));
  ASSERT_TRUE(
      sink.WaitFor([](auto& s) { return !s.Messages(WM_BINARY_REPLY_RESULT).empty(); }, kWait));
  // The second request is sent without waiting for the first reply, so the replies follow each
  // other closely and a shared buffer would be overwritten.
  ASSERT_TRUE(links->Serial().SendBytes(BuildCommandFrame(GetConfig, {})));
  ASSERT_TRUE(links->Serial().SendBytes(BuildCommandFrame(GetConfig, {})));
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return DataReplies() >= 2; }, kWait));
  for (const RecordedMessage& reply : sink.Messages(WM_BINARY_REPLY_DATA)) {
    EXPECT_EQ(reply.shared, nullptr);
    RtkConfig back = ReadConfigBlock(BlockOf(reply));
    EXPECT_EQ(back.nmeaPeriods, config.nmeaPeriods);
    EXPECT_EQ(back.elevationMask, 15);
  }
}

TEST_F(ConfigFrameLinkTest, OversizeWifiRepliesStayInTheirFields) {
  // Set before connecting, so both replies of this test are oversize.
  frames->SetMode(simulator::ConfigFrameHandler::Mode::Oversize);
  Connect();
  ASSERT_TRUE(links->Serial().SendBytes(BuildCommandFrame(WifiApList, {})));
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return DataReplies() >= 1; }, kWait));
  std::vector<WifiApEntry> list = wifi.ApList();
  ASSERT_EQ(list.size(), 2u);
  // The long text is cut at 29 characters instead of running on into the next field; the
  // connection text below is cut at 15. The message's lParam carries the number of entries in the
  // list.
  EXPECT_EQ(list[0].ssid, std::string(29, 'N'));
  EXPECT_EQ(sink.Messages(WM_BINARY_REPLY_DATA)[0].lParam, 2);

  WifiApEntry record;
  record.ssid = "labwifi";
  record.second = "secret12";
  ASSERT_TRUE(links->Serial().SendBytes(BuildCommandFrame(WifiConnect, PackWifiConnect(record))));
  ASSERT_TRUE(sink.WaitFor([&](auto&) { return DataReplies() >= 2; }, kWait));
  EXPECT_EQ(wifi.Connection().texts[0], std::string(15, 'X'));
  // The oversize mode affects the replies: the request itself must reach the receiver unaltered.
  EXPECT_EQ(frames->LastConnectPayload(), PackWifiConnect(record));
}

TEST_F(ConfigLinkTest, DeletesStoredPositionsOneEchoAtATime) {
  Connect();
  // The receiver numbers the positions 1, 2 and 3 in the order they are added, which the ids
  // deleted below rely on.
  for (const char* add : {"addfixpos 22.1 113.1 10\r\n", "addfixpos 22.2 113.2 10\r\n",
                          "addfixpos 22.3 113.3 10\r\n"})
    ASSERT_TRUE(sender->SendText(add));
  ASSERT_TRUE(sim.WaitForCommand("addfixpos 22.3 113.3 10", kWait));
  FixedPositionDeleter deleter;
  std::mutex mutex;
  std::vector<std::pair<int, int>> progress;
  std::atomic<bool> done{false};
  // The callbacks run outside the test's own flow, hence the mutex around the list and the atomic
  // flag. The echo event is what paces the deleter from one command to the next.
  ASSERT_TRUE(deleter.Start(
      {"1", "3"}, *sender, links->state.delFixPosEchoEvent,
      [&](int total, int count) {
        std::lock_guard lock(mutex);
        progress.emplace_back(total, count);
      },
      [&] { done = true; }));
  // Refused because a run is already under way. The later checks confirm that it left no trace: no
  // delfixpos 2 is received and position 2 is still stored.
  EXPECT_FALSE(deleter.Start({"2"}, *sender, links->state.delFixPosEchoEvent, nullptr, nullptr));
  ASSERT_TRUE(sim.WaitForCommand("saveposition", kWait));
  // After the join no callback can be running, so progress is read without the mutex.
  deleter.Join();
  EXPECT_TRUE(done);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
  std::vector<std::string> commands = sim.ReceivedCommands();
  EXPECT_EQ(std::vector<std::string>(commands.end() - 3, commands.end()),
            (std::vector<std::string>{"delfixpos 1", "delfixpos 3", "saveposition"}));
  auto stored = receiver->StoredPositions();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->first, 2);
  EXPECT_EQ(stored.begin()->second.latitude, "22.2");
}

// A reply longer than a line arrives cut: its last field is not the receiver's, so the stored
// position it would give is not taken; the Log tab says so, and the whole reply after it is read.
TEST_F(ConfigLinkTest, AReplyCutAtTheLineLimitIsLoggedAndNotRead) {
  Connect();
  // Once the receiver hears us, what it sends reaches the link.
  ASSERT_TRUE(sender->SendText("addfixpos 22.1 113.1 10\r\n"));
  ASSERT_TRUE(sim.WaitForCommand("addfixpos 22.1 113.1 10", kWait));
  // The first line has 14 characters before the 260 fives, 274 in all, and so passes the limit of
  // 256. The second line is whole and comes right behind it, to show that reading picks up again
  // at the next line.
  sim.Send("<3 22.1 113.1 " + std::string(260, '5') + "\r\n<4 22.2 113.2 10\r\n");
  ASSERT_TRUE(sink.WaitFor([](auto& s) { return !s.Messages(WM_FIXPOS_ENTRY).empty(); }, kWait))
      << ::testing::PrintToString(sink.Texts(OutputKind::Log));
  std::vector<RecordedMessage> entries = sink.Messages(WM_FIXPOS_ENTRY);
  // The whole line was sent after the cut one, so by the time its entry is here the cut one has
  // been dealt with. A single entry with number 4 means that position 3 was not taken.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].wParam, 4);
  std::vector<std::string> log = sink.Texts(OutputKind::Log);
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& line) {
                           return line.starts_with(
                               "Receiver line longer than 256 bytes, not read: <3 22.1 113.1 555");
                         }),
            log.end());
}
