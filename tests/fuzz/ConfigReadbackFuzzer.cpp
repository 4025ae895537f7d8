// The configuration read-backs followed by an unchanged save, which must send nothing new. The
// input's first byte picks the dialog: the RTK page (the rest is a configuration reply's
// payload) or the base or rover dialog (the rest is the receiver's text replies, read with the
// read-back mode set). The RTK page, saved as shown, sends the NMEA periods the receiver
// reported and refuses none of them; the base and rover dialogs, saved as read back, send no
// log or unlog command.

#include "platform/ManualClock.h"
#include "platform/TextFormat.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/MessagePageLogic.h"
#include "stationdesk/config/RtkConfigCodec.h"
#include "stationdesk/config/RtkPageForm.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ReplyFrame.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace {

// The page's controls after the read-back, as Save reads them.
RtkPageEntry EntryAsShown(const RtkConfig& config) {
  const RtkShownConfig shown = ShowRtkConfig(config);
  RtkPageEntry entry;
  entry.positionMode = shown.positionMode;
  entry.positionSetting = shown.fromRtcm ? SettingFromRtcm : SettingEcef;
  if (!shown.fromRtcm) {
    entry.position = shown.position;
    entry.storedPosition = config.position;
  }
  entry.delta = shown.delta;
  entry.gps = shown.gps;
  entry.glonass = shown.glonass;
  entry.beidou = shown.beidou;
  entry.elevation = shown.elevation;
  entry.input = config.input;
  entry.output = config.output;
  entry.inputShown = shown.input.text;
  entry.outputShown = shown.output.text;
  entry.logOption = shown.logOption;
  entry.nmeaRates = shown.nmeaRates;
  // The dialog keeps the periods of the read-back beside their texts.
  entry.receivedPeriods = config.nmeaPeriods;
  return entry;
}

void CheckRtkPage(std::span<const uint8_t> payload) {
  const std::vector<uint8_t> frame = fuzz::ReplyFrame(GetConfig, payload);
  ConfigReplyBlock block{};
  if (!UnpackConfigReply(BinaryFrame(frame), block)) return;
  const RtkConfig reported = ReadConfigBlock(block);
  RtkPageEntry entry = EntryAsShown(reported);
  const RtkSaveCheck save = CheckRtkSave(entry);
  if (save.refusal.empty()) {
    fuzz::Check(save.config.nmeaPeriods == reported.nmeaPeriods,
                "an unchanged save sends the NMEA periods the receiver reported");
    return;
  }
  entry.nmeaRates.fill("off");
  fuzz::Check(!CheckRtkSave(entry).refusal.empty(),
              "an unchanged save refuses none of the NMEA periods the receiver reported");
}

class RecordingSender : public IConfigSender {
 public:
  bool LinkOpen() const override { return true; }
  bool SendText(std::string_view text) override {
    sent += text;
    return true;
  }
  std::string sent;
};

void CheckLogReadback(bool base, std::string_view text) {
  DroppingLinkSink sink;
  ReceiverState state;
  platform::ManualClock clock;
  CPaneRepaintRule repaints(sink, clock);
  CReplyParser parser(sink, state, clock, repaints, nullptr);
  RecordingSender sender;
  StartReadback(base ? ConfigDialog::Base : ConfigDialog::Rover, state, sender);
  for (std::string_view bytes : fuzz::Lines(text)) {
    clock.Advance(std::chrono::milliseconds(10));
    if (bytes.empty()) continue;
    const std::string line = Latin1ToUtf8(bytes);
    if (parser.HandleMemoryDump(line)) continue;
    if (line.front() == '<') parser.HandleAbbreviated(line);
    if (line.front() == '#') parser.HandleAsciiLog(line);
    if (platform::StartsWithNoCase(line, "Input:")) parser.HandleEcho(line);
  }
  LogConfigChoice logs;
  PortLogMaps& edited = logs.edited;
  CompleteReadback(state, logs);
  PortLogMaps& received = state.receivedLogConfig.portLogMaps;
  if (base) {
    fuzz::Check(DiffLogConfig(ConfigDialog::Base, received, edited).empty(),
                "the base dialog saved as read back sends no log command");
    return;
  }
  std::array<RoverPage, 4> pages;
  for (size_t p = 0; p < pages.size(); ++p) {
    pages[p] = DefaultRoverPage();
    FillRoverPage(received[static_cast<size_t>(kDiffPorts[p].port)], pages[p]);
  }
  sender.sent.clear();
  const ConfigSaveResult save = RoverConfigSave(pages, state, logs, sender);
  if (!save.refusal.empty()) return;
  fuzz::Check(save.text == kRoverSaveTail,
              "the rover dialog saved as read back sends no log command");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckRtkPage(rest);
      break;
    default:
      CheckLogReadback(data[0] % 3 == 1, fuzz::Text(rest.data(), rest.size()));
      break;
  }
  return 0;
}
