/*
 * Checks the rules behind the configuration dialogs without a serial link, on maps and forms built
 * by hand. Received logs are copied into edited maps, shown as page texts, judged and stored
 * again, and then compared with the received ones to give the commands of a save. Other tests
 * cover angle texts, the position and antenna commands, and the division of long texts. Where a
 * sender is needed, a recording one takes the place of the link and can be told to be closed or to
 * fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stationdesk/config/BaseSaveCommands.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/LogPeriod.h"
#include "stationdesk/config/MessagePageLogic.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

// Replaces an entry that is already there. The maps hold owning pointers, so a name can also be
// present with a null entry, which some tests create on purpose with operator[].
void Put(PortLogMap& map, const std::string& name, const char* trigger, float period,
         int kind = 0) {
  map[name] = std::make_unique<LogConfigEntry>(LogConfigEntry{trigger, period, kind});
}

std::string Joined(const std::vector<std::string>& lines) {
  return JoinCommands(lines, "");
}

// Stands in for the link and records what it accepted. SendText does not look at open, so a caller
// that forgot to ask LinkOpen first would leave a text here and be noticed.
class RecordingSender : public IConfigSender {
 public:
  bool open = true;
  size_t failAt = SIZE_MAX;  // the send that fails, counted from 0
  std::vector<std::string> sent;
  bool LinkOpen() const override { return open; }
  bool SendText(std::string_view text) override {
    // The count of accepted texts serves as the index of the current send. A refused text is not
    // recorded, so the count stays put and every later send fails as well.
    if (sent.size() == failAt) return false;
    sent.emplace_back(text);
    return true;
  }
};

}  // namespace

TEST(LogPeriod, TextOfAPeriod) {
  // Whole seconds have no decimals. Fractions have at least two, as in 0.20, and a third where it
  // is needed, as in 0.125.
  const std::pair<float, const char*> cases[] = {{10, "ontime 10"},      {1, "ontime 1"},
                                                 {30, "ontime 30"},      {0.2f, "ontime 0.20"},
                                                 {0.05f, "ontime 0.05"}, {0.1f, "ontime 0.10"},
                                                 {0.5f, "ontime 0.50"},  {0.125f, "ontime 0.125"}};
  for (const auto& [period, text] : cases) EXPECT_EQ(PeriodText(period), text) << period;
}

TEST(LogPeriod, RuleAcceptsOnlyTheReceiversRates) {
  // A period need not match a rate to the last digit: 0.0504 passes as close to 0.05, while 0.04
  // below does not. Zero is accepted, and the keyword may be in upper case.
  const std::pair<const char*, float> accepted[] = {
      {"ontime 0.05", 0.05f}, {"ontime 0.1", 0.1f},      {"ontime 0.2", 0.2f},
      {"ontime 1", 1},        {"ontime 5", 5},           {"ontime 0", 0},
      {"ONTIME 2", 2},        {"ontime 0.0504", 0.0504f}};
  for (const auto& [text, period] : accepted) {
    auto parsed = ParseOntimeText(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_FLOAT_EQ(*parsed, period) << text;
  }
  // One plain number without a sign, nothing before or after it.
  for (const char* text :
       {"ontime 0.5", "ontime 0.04", "ontime 1.5", "ontime -1", "on time 1", "ontime 0.3",
        "ontime -0.0001", "ontime 1e30", "ontime", "OFF", "ontime abc", "ontime 0x14", "ontime 2e1",
        "ontime 1 2", "ontime -0", "ontime 1abc", "ontime nan", "ontime inf"})
    EXPECT_FALSE(ParseOntimeText(text)) << text;
  // The accepted deviation disappears in the text, so the box shows the plain rate afterwards.
  EXPECT_EQ(PeriodText(*ParseOntimeText("ontime 0.0504")), "ontime 0.05");
}

// Compares one log on one port, as received and as edited, and expects at most one command. Both
// sides equal gives none, a new trigger or period gives log, and a log that was on and is now off
// gives unlog.
TEST(LogConfigDiff, EdgeCasesOfOnePort) {
  struct Case {
    const char* what;
    ConfigDialog dialog;
    LogPort port;
    const char* name;
    const char* receivedTrigger;  // nullptr: no received entry (but the key exists)
    float receivedPeriod;
    const char* editedTrigger;  // nullptr: no edited entry
    float editedPeriod;
    const char* expected;
  };
  // A log missing from the edited map is turned off if it belongs to the dialog's own kind: CMR
  // for the base, NMEA for the rover. Other kinds are left as they are, so one dialog does not
  // undo the work of the other. On the file port the base dialog sends onmark but gives no command
  // for ONNEW.
  const Case cases[] = {
      {"same", ConfigDialog::Base, PortCom1, "RTCM1005", "ONTIME", 1, "ONTIME", 1, ""},
      {"new period", ConfigDialog::Base, PortCom1, "RTCM1005", "ONTIME", 1, "ONTIME", 5,
       "log com1 RTCM1005 ontime 5.00\r\n"},
      {"off both", ConfigDialog::Base, PortCom1, "RTCM1005", "OFF", 0, "OFF", 0, ""},
      {"off, none received", ConfigDialog::Rover, PortCom2, "GPGGA", nullptr, 0, "OFF", 0, ""},
      {"switched off", ConfigDialog::Rover, PortUsb, "GPGGA", "ONTIME", 1, "OFF", 0,
       "unlog usb GPGGA\r\n"},
      {"base owns CMR", ConfigDialog::Base, PortCom2, "CMRREF", "ONTIME", 10, nullptr, 0,
       "unlog com2 CMRREF\r\n"},
      {"base leaves NMEA", ConfigDialog::Base, PortCom2, "GPGGA", "ONTIME", 1, nullptr, 0, ""},
      {"rover owns NMEA", ConfigDialog::Rover, PortCom2, "GPGGA", "ONTIME", 1, nullptr, 0,
       "unlog com2 GPGGA\r\n"},
      {"rover leaves RTCM", ConfigDialog::Rover, PortCom1, "RTCM1005", "ONTIME", 1, nullptr, 0, ""},
      {"rover trigger as stored", ConfigDialog::Rover, PortCom1, "GPSEPHEMB", nullptr, 0,
       "onchanged", 0, "log com1 GPSEPHEMB onchanged\r\n"},
      {"base serial port keeps the trigger", ConfigDialog::Base, PortCom1, "GPSEPHEMB", "OFF", 0,
       "onchanged", 0, "log com1 GPSEPHEMB onchanged\r\n"},
      {"base file onmark", ConfigDialog::Base, PortFile, "MARKTIMEB", nullptr, 0, "ONMARK", 0,
       "log file MARKTIMEB onmark\r\n"},
      {"base file other trigger", ConfigDialog::Base, PortFile, "MARKTIMEB", nullptr, 0, "ONNEW", 0,
       ""},
      {"trigger case ignored", ConfigDialog::Rover, PortFile, "MARKPOSA", "ONMARK", 0, "onmark", 0,
       ""},
  };
  for (const Case& c : cases) {
    PortLogMaps received, edited;
    PortLogMap& r = received[c.port];
    // Without a trigger the name is still entered, with a null entry, so the comparison has to
    // cope with a key that leads to nothing.
    if (c.receivedTrigger)
      Put(r, c.name, c.receivedTrigger, c.receivedPeriod);
    else
      r[c.name];
    if (c.editedTrigger) Put(edited[c.port], c.name, c.editedTrigger, c.editedPeriod);
    EXPECT_EQ(Joined(DiffLogConfig(c.dialog, received, edited)), c.expected) << c.what;
  }
}

// The entries are put in out of order on purpose: RTCM1005 before RTCM1004, and the file port
// before USB. The output must still go COM1, COM2, USB, FILE. Within a port the names are compared
// by character code, so the lower-case gpgga comes after the upper-case names.
TEST(LogConfigDiff, WalksPortsThenNamesInOrdinalOrder) {
  PortLogMaps received, edited;
  for (const char* name : {"RTCM1005", "RTCM1004", "gpgga"}) {
    Put(received[PortCom1], name, "OFF", 0);
    Put(edited[PortCom1], name, "ONTIME", 1);
  }
  Put(received[PortFile], "RANGEB", "OFF", 0);
  Put(edited[PortFile], "RANGEB", "ONTIME", 1);
  Put(received[PortUsb], "GPGGA", "ONTIME", 1);
  Put(edited[PortUsb], "GPGGA", "OFF", 0);
  Put(edited[PortCom2], "GPGSV", "ONTIME", 1);  // chosen though not received
  EXPECT_EQ(Joined(DiffLogConfig(ConfigDialog::Rover, received, edited)),
            "log com1 RTCM1004 ontime 1.00\r\nlog com1 RTCM1005 ontime 1.00\r\nlog com1 gpgga "
            "ontime 1.00\r\nlog com2 GPGSV ontime 1.00\r\n"
            "unlog usb GPGGA\r\nlog file RANGEB ontime 1.00\r\n");
}

TEST(LogConfigDiff, AnUntouchedPortKeepsItsCorrectionsAfterAReadback) {
  ReceiverState state;
  LogConfigChoice logs;
  PortLogMaps& edited = logs.edited;
  Put(state.receivedLogConfig.portLogMaps[PortCom1], "RTCM1005", "ONTIME", 10);
  Put(state.receivedLogConfig.portLogMaps[PortCom1], "RTCM1074", "ONTIME", 1);
  Put(state.receivedLogConfig.portLogMaps[PortCom2], "CMROBS", "ONTIME", 1);
  Put(state.receivedLogConfig.portLogMaps[PortCom2], "GPGGA", "ONTIME", 1);
  Put(edited[PortCom1], "RANGEB", "ONTIME", 0.2f);  // an earlier choice, now stale
  // Makes the edited maps a copy of what was received and drops the rest. Each entry also gets its
  // kind from its name, as the checks below show: RTCM3, CMR, or received for a log like GPGGA
  // that belongs to neither.
  CompleteReadback(state, logs);
  EXPECT_EQ(edited[PortCom1].count("RANGEB"), 0u);
  EXPECT_EQ(edited[PortCom2]["GPGGA"]->kind, KindReceived);
  EXPECT_EQ(edited[PortCom1]["RTCM1005"]->kind, KindRtcm3);
  EXPECT_EQ(edited[PortCom2]["CMROBS"]->kind, KindCmr);

  RecordingSender sender;
  BaseSaveForm form;
  form.antennaHeight = "1.2";
  ConfigSaveResult result = BaseConfigSave(form, state, logs, sender);
  ASSERT_TRUE(result.sent);
  // The antenna height is the one thing that was filled in. All four logs are the same on both
  // sides, so no log or unlog appears before the tail.
  EXPECT_EQ(result.text, std::string("THISANTENNASET height 1.2\r\n") + std::string(kBaseSaveTail));
  // A save that went out leaves the mode set for the base dialog, because the tail asks for the
  // logs again and the answers form a read-back.
  EXPECT_EQ(state.receivedLogConfig.readbackMode.load(), ReadbackBase);
}

TEST(LogConfigFamilies, WarningAndPriority) {
  PortLogMap map;
  Put(map, "RTCM1005", "ONTIME", 10);
  Put(map, "cmrobs", "ONTIME", 1);
  Put(map, "RTCM22", "OFF", 0);
  // The names are matched without regard to case, so cmrobs counts. RTCM22 is present but off, so
  // the RTCM2 family is not reported.
  unsigned on = FamiliesOn(map);
  EXPECT_EQ(on, FamilyRtcm3 | FamilyCmr);
  // The order is RTCM3 before CMR, and the last check of this test places RTCM2 before CMR too.
  // The warning needs at least two families; one alone gives an empty text.
  EXPECT_EQ(HighestFamily(on), FamilyRtcm3);
  EXPECT_EQ(FamilyWarningText(on),
            "Warning! Output config [RTCM3][CMR] founded, [RTCM3]have the higher priorty");
  EXPECT_EQ(FamilyWarningText(FamilyRtcm2), "");
  EXPECT_EQ(HighestFamily(FamilyRtcm2 | FamilyCmr), FamilyRtcm2);
}

TEST(CoordinateText, NegativeAnglesKeepTheirSign) {
  // DDmm puts the minutes in the last two digits before the point: 2230.5 is 22 degrees and 30.5
  // minutes, and 30.5 / 60 = 0.508333.
  EXPECT_NEAR(*DdmmTextToDegrees("2230.5"), 22.508333333333, 1e-11);
  EXPECT_NEAR(*DdmmTextToDegrees("-2230.5"), -22.508333333333, 1e-11);
  // With zero degrees the sign has no whole number to cling to: a -0 read as an integer is plain
  // 0. It must be taken from the text, or places just south of the equator or west of Greenwich
  // would land on the other side.
  EXPECT_NEAR(*DdmmTextToDegrees("-30.5"), -0.508333333333, 1e-11);
  // Resolution of a double: a hundred-thousandth of a minute survives.
  EXPECT_NEAR(*DdmmTextToDegrees("11315.123456"), 113 + 15.123456 / 60, 1e-12);
  // The fourth row has 36 seconds, and 36 / 3600 = 0.01; its leading space is allowed.
  const std::pair<const char*, double> dms[] = {{"22,30,0", 22.5},
                                                {"-22,30,0", -22.5},
                                                {"-0,30,0", -0.5},
                                                {" -0,0,36", -0.01},
                                                {"0,30,0", 0.5}};
  for (const auto& [text, degrees] : dms) {
    auto value = DmsTextToDegrees(text);
    ASSERT_TRUE(value) << text;
    EXPECT_NEAR(*value, degrees, 1e-12) << text;
  }
  EXPECT_FALSE(DmsTextToDegrees("22.5"));
  EXPECT_NEAR(*DmsSpacedTextToDegrees("-0 30 0"), -0.5, 1e-12);
  // The literal is split because a hex escape in C++ takes in all hex digits that follow it.
  // Written in one piece, the 30 after the degree sign would become part of the escape.
  EXPECT_EQ(DegreesToDmsText(-0.5),
            "-0\xC2\xB0"
            "30\xE2\x80\x99"
            "0.00000\"");
  EXPECT_EQ(DegreesToDmsText(22.5),
            "22\xC2\xB0"
            "30\xE2\x80\x99"
            "0.00000\"");
}

// A position written again in another type reads back as the same place, to well below a
// millimetre, in every pair of types and on both sides of 0.
TEST(BaseSave, ATypeChangeKeepsThePosition) {
  using T = AngleForm;
  const std::pair<T, const char*> texts[] = {{T::Degrees, "22.508333333333"},
                                             {T::DegreesMinutes, "2230.5"},
                                             {T::DegreesMinutesSeconds, "22,30,30"},
                                             {T::Degrees, "-0.5"},
                                             {T::DegreesMinutes, "-30"},
                                             {T::DegreesMinutesSeconds, "-0,30,0"},
                                             {T::Degrees, "113.123456789012"}};
  for (const auto& [from, text] : texts) {
    // The longitude field is used for all texts, since 113.12 would be out of range as a latitude.
    const double degrees = *AngleDegrees(from, text, kLongitudeField);
    for (T to : {T::Degrees, T::DegreesMinutes, T::DegreesMinutesSeconds}) {
      std::optional<std::string> converted = ConvertAngleText(from, to, text, kLongitudeField);
      ASSERT_TRUE(converted) << text;
      std::optional<double> back = AngleDegrees(to, *converted, kLongitudeField);
      ASSERT_TRUE(back) << text << " as " << *converted;
      // One degree of latitude is about 111 km, so 1e-11 degrees is roughly a thousandth of a
      // millimetre.
      EXPECT_NEAR(*back, degrees, 1e-11) << text << " as " << *converted;
    }
  }
  // The fraction 0.508333333333 times 60 gives 30.5 minutes, and the zeros behind it are left out.
  EXPECT_EQ(ConvertAngleText(T::Degrees, T::DegreesMinutes, "22.508333333333", kLatitudeField),
            "2230.5");
  // The fraction .5125 is 30.75 minutes, and .75 of a minute is 45 seconds. The sign is written
  // once, in front of the degrees.
  EXPECT_EQ(ConvertAngleText(T::Degrees, T::DegreesMinutesSeconds, "-22.5125", kLatitudeField),
            "-22,30,45");
  EXPECT_EQ(ConvertAngleText(T::DegreesMinutes, T::Degrees, "-30", kLatitudeField), "-0.5");
  // A text that is no angle of its type stays for the save to refuse.
  EXPECT_FALSE(ConvertAngleText(T::Degrees, T::DegreesMinutes, "abc", kLatitudeField));
  // The text is a proper number, but 95 is beyond the 90 degrees of a latitude, so the range is
  // checked on conversion too.
  EXPECT_FALSE(ConvertAngleText(T::Degrees, T::DegreesMinutesSeconds, "95", kLatitudeField));
}

TEST(BaseSave, PositionAndAntennaCommands) {
  struct Case {
    AngleForm type;
    const char* lat;
    const char* lng;
    const char* height;
    const char* antenna;
    const char* expected;  // the joined elements, or the refusal
  };
  // Texts in degrees are trimmed and sent as typed, while the other two types are computed and
  // sent with twelve decimals. Likewise the height stays as typed without an antenna and gets four
  // decimals when the antenna is added: 10 + 1.5 = 11.5000. The row with a line break is refused
  // because the break would end the command and let the rest of the field pass as a command of its
  // own.
  const Case cases[] = {
      {AngleForm::Degrees, "22.5", "113.25", "10", "",
       "posave off\r\nfix position 22.5 113.25 10\r\n"},
      {AngleForm::Degrees, " 22.5 ", "113.25", "10", "1.5",
       "posave off\r\nfix position 22.5 113.25 11.5000\r\nTHISANTENNASET height 1.5\r\n"},
      {AngleForm::DegreesMinutes, "-2230.5", "-30.5", "10", "",
       "posave off\r\nfix position -22.508333333333 -0.508333333333 10\r\n"},
      {AngleForm::DegreesMinutesSeconds, "-0,30,0", "22,30,0", "10", "",
       "posave off\r\nfix position -0.500000000000 22.500000000000 10\r\n"},
      {AngleForm::DegreesMinutesSeconds, "22.5", "22,30,0", "10", "",
       "The lat value must be XXX,XX,XX"},
      {AngleForm::DegreesMinutesSeconds, "22,30,0", "1", "10", "",
       "The lng value must be XXX,XX,XX"},
      {AngleForm::Degrees, "  ", "113", "10", "", "Please input the Lat/Lng/Heigh"},
      {AngleForm::Degrees, "22", "113", "10", "10.9",
       "posave off\r\nfix position 22 113 20.9000\r\nTHISANTENNASET height 10.9\r\n"},
      {AngleForm::Degrees, "22", "113", "10", "11", "The Antenna Height should be 0~10"},
      {AngleForm::Degrees, "22", "113", "10", "-1.5", "The Antenna Height should be 0~10"},
      {AngleForm::Degrees, "22\r\nfreset", "113", "10", "",
       "The input must not hold line breaks or control characters."},
  };
  for (const Case& c : cases) {
    BaseSaveForm form{c.type, BasePositionSource::Fixed, c.lat, c.lng, c.height, "", c.antenna};
    BaseSaveCommands commands = BuildBaseSaveCommands(form);
    // The commands or the refusal land in the same string, so one expected text per row covers
    // both outcomes.
    std::string got = commands.refusal.empty() ? Joined(commands.elements) : commands.refusal;
    EXPECT_EQ(got, c.expected) << c.lat << " " << c.antenna;
  }
  BaseSaveForm posave;
  // An averaging form without a time has its own refusal, different from the one for a time that
  // is present but wrong. A good time is trimmed, and fix none precedes posave on within the same
  // element.
  posave.source = BasePositionSource::Averaging;
  EXPECT_EQ(BuildBaseSaveCommands(posave).refusal, "Must input the posave timeout.");
  posave.posaveTimeout = " 0.0100 RTK ";
  EXPECT_EQ(Joined(BuildBaseSaveCommands(posave).elements), "fix none\r\nposave on 0.0100 RTK\r\n");
}

// What the read-back wrote is the receiver's own: out of the dialog's ranges it still goes out,
// while the same text typed is refused.
TEST(BaseSave, TheReceiversOwnFieldsAreNotJudged) {
  // The values are latitude, longitude, height, averaging time and antenna height, in that order.
  // The last two lie outside what a user may type.
  const BaseShownTexts shown{"22.5", "113.25", "50.0000", "2000", "12.0000"};
  struct Case {
    BasePositionSource source;
    const char* timeout;
    const char* antenna;
    const char* expected;
  };
  // The antenna is judged by its text: 12.0000 is what was shown and goes out, giving 50 + 12 =
  // 62.0000, while 12 is the same number but typed, and is refused. In the last row the changed
  // time 3000 causes the refusal, not the untouched antenna.
  const Case cases[] = {
      {BasePositionSource::Fixed, "2000", "12.0000",
       "posave off\r\nfix position 22.5 113.25 62.0000\r\nTHISANTENNASET height 12.0000\r\n"},
      {BasePositionSource::Fixed, "2000", "12", "The Antenna Height should be 0~10"},
      {BasePositionSource::Averaging, "2000", "1",
       "fix none\r\nposave on 2000\r\nTHISANTENNASET height 1\r\n"},
      {BasePositionSource::Averaging, "3000", "12.0000", kPosaveRefusal},
  };
  for (const Case& c : cases) {
    BaseSaveForm form{AngleForm::Degrees, c.source,  "22.5",   "113.25",
                      "50.0000",          c.timeout, c.antenna};
    BaseSaveCommands commands = BuildBaseSaveCommands(form, shown);
    std::string got = commands.refusal.empty() ? Joined(commands.elements) : commands.refusal;
    EXPECT_EQ(got, c.expected) << c.timeout << " " << c.antenna;
  }
}

// Before a read-back asked for has ended, the fields may show an older receiver's settings: only
// the elements the user changed go out.
TEST(BaseSave, FieldsNotReadAgainSendOnlyWhatWasChanged) {
  // The last two values hold the source that was shown and a false that marks the fields as not
  // yet read again. The BaseShownTexts in the test above leave both at their defaults.
  const BaseShownTexts shown{"22.5", "113.25", "50", "2", "1.5", BasePositionSource::Fixed, false};
  struct Case {
    const char* what;
    BasePositionSource source;
    const char* height;
    const char* antenna;
    const char* expected;
  };
  // A new antenna height also brings the position, since the height sent contains it: 50 + 2 =
  // 52.0000. A new marker height sends the position alone, 51 + 1.5 = 52.5000, as the antenna is
  // unchanged. A new source sends its whole element, including the averaging time that nobody
  // touched.
  const Case cases[] = {
      {"unchanged", BasePositionSource::Fixed, "50", "1.5", ""},
      {"antenna changed", BasePositionSource::Fixed, "50", "2",
       "posave off\r\nfix position 22.5 113.25 52.0000\r\nTHISANTENNASET height 2\r\n"},
      {"height changed", BasePositionSource::Fixed, "51", "1.5",
       "posave off\r\nfix position 22.5 113.25 52.5000\r\n"},
      {"source changed", BasePositionSource::Averaging, "50", "1.5", "fix none\r\nposave on 2\r\n"},
  };
  for (const Case& c : cases) {
    BaseSaveForm form{AngleForm::Degrees, c.source, "22.5", "113.25", c.height, "2", c.antenna};
    BaseSaveCommands commands = BuildBaseSaveCommands(form, shown);
    EXPECT_EQ(commands.refusal, "") << c.what;
    EXPECT_EQ(Joined(commands.elements), c.expected) << c.what;
  }
}

TEST(BaseSave, HeightDoesNotGrowOverSaveAndReadback) {
  // The receiver reports the fixed height it was sent; the dialog shows the marker height.
  std::string shown = "10";
  // Each round adds the antenna on saving, 10 + 1.5 = 11.5000, and takes it off again for display.
  // The marker height returned by one round is the input of the next, so any drift would make the
  // second or third round fail.
  for (int round = 0; round < 3; ++round) {
    BaseSaveForm form{AngleForm::Degrees, BasePositionSource::Fixed, "22", "113", shown, "", "1.5"};
    BaseSaveCommands commands = BuildBaseSaveCommands(form);
    ASSERT_EQ(commands.elements.at(0), "posave off\r\nfix position 22 113 11.5000\r\n") << round;
    shown = MarkerHeightText("11.5000", "1.5");
  }
  // Without an antenna height the reported text is passed through as it is, and an empty height
  // stays empty instead of turning into a negative number.
  EXPECT_EQ(MarkerHeightText("11.5", ""), "11.5");
  EXPECT_EQ(MarkerHeightText("", "1.5"), "");
}

// The page is judged as a whole before anything is stored. RTCM1006 holds an earlier choice, so
// the test can tell a refused page that was partly stored from one that left the map alone.
TEST(BasePages, FinishStoresOnlyAWholeValidPage) {
  PortLogMap edited;
  Put(edited, "RTCM1006", "ONTIME", 10);
  std::vector<std::string> texts;
  for (const MessageRow& row : Rtcm3Messages()) texts.emplace_back(row.defaultText);
  // Index 1 is RTCM1006. Its new value is good, but it must not be stored while another row of the
  // page is wrong.
  texts[1] = "ontime 5";
  texts[20] = "ontime 0.5";  // RTCM1071
  EXPECT_EQ(FinishBasePage(Rtcm3Messages(), texts, KindRtcm3, edited),
            "RTCM1071's config is not correct.");
  EXPECT_FLOAT_EQ(edited["RTCM1006"]->period, 10);  // nothing of the refused page was kept
  // RTCM1005 is on by default and stands before the faulty row, so storing row by row would
  // already have created it.
  EXPECT_EQ(edited.count("RTCM1005"), 0u);

  texts[20] = "OFF";
  EXPECT_EQ(FinishBasePage(Rtcm3Messages(), texts, KindRtcm3, edited), "");
  EXPECT_EQ(edited["RTCM1005"]->trigger, "ONTIME");
  EXPECT_FLOAT_EQ(edited["RTCM1005"]->period, 10);
  EXPECT_FLOAT_EQ(edited["RTCM1006"]->period, 5);
  EXPECT_EQ(edited["RTCM1124"]->kind, KindRtcm3);
  // operator[] would itself add a null entry for a missing name, so this check holds whether the
  // name is absent or present without an entry.
  EXPECT_EQ(edited["RTCM1002"], nullptr);  // off and never on: no entry

  PortLogMap cmr;
  // A CMR page needs at least one message that is on, and an empty box does not count as one.
  EXPECT_EQ(FinishBasePage(CmrMessages(), {"OFF", "", "OFF", "OFF"}, KindCmr, cmr),
            "No valid option!");
}

// A box left as the page showed it keeps the entry it was shown from, unjudged: a period no one
// may type, a trigger the base page shows as an empty box, and an on message that makes the
// page valid.
TEST(BasePages, FinishKeepsWhatItShowedUnjudged) {
  // Both entries are ones the base page would not accept from a user. CMRREF has a period of 0.5
  // s, and CMROBS has a trigger that the page shows as an empty box.
  PortLogMap received;
  Put(received, "CMRREF", "ONTIME", 0.5f);
  Put(received, "CMROBS", "ONCHANGED", 0);
  ShownPage shown = ShowPage(CmrMessages(), received, false);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{"ontime 0.50", "OFF", "", "OFF"}));
  PortLogMap edited;
  // The shown page is passed along with the texts, so boxes that still hold their shown text are
  // recognised. The empty box of CMROBS then means unchanged, not off, and its ONCHANGED is
  // carried into the edited map.
  ASSERT_EQ(FinishBasePage(CmrMessages(), shown.texts, KindCmr, edited, shown), "");
  EXPECT_EQ(edited["CMROBS"]->trigger, "ONCHANGED");
  EXPECT_FLOAT_EQ(edited["CMRREF"]->period, 0.5f);
  EXPECT_EQ(edited["CMRREF"]->kind, KindCmr);
  // The same period typed another way is no change; another period is judged.
  std::vector<std::string> typed = shown.texts;
  // A typed period is compared with the received one as a number and not as text, so spacing, case
  // and trailing zeros make no difference.
  for (const char* same : {"ontime 0.5", "ONTIME 0.500", "ontime  .5"}) {
    typed[0] = same;
    EXPECT_EQ(FinishBasePage(CmrMessages(), typed, KindCmr, edited, shown), "") << same;
    EXPECT_FLOAT_EQ(edited["CMRREF"]->period, 0.5f) << same;
  }
  // 0.6 differs from the received period and is judged like any typed text. It is not one of the
  // accepted rates.
  typed[0] = "ontime 0.6";
  EXPECT_EQ(FinishBasePage(CmrMessages(), typed, KindCmr, edited, shown),
            "CMRREF's config is not correct.");
  // On the file-logging page a trigger only the receiver writes is kept likewise.
  PortLogMap file;
  Put(file, "GPSEPHEMB", "ONNEW", 0);
  // The flag selects the texts of the file-logging page, which shows a trigger by its name where
  // the base page leaves the box empty.
  ShownPage fileShown = ShowPage(FileLogMessages(), file, true);
  PortLogMap fileEdited;
  ASSERT_EQ(FinishFilePage(fileShown.texts, fileEdited, fileShown), "");
  EXPECT_EQ(fileEdited["GPSEPHEMB"]->trigger, "ONNEW");
}

TEST(BasePages, BoxTextsAndTheFilePage) {
  LogConfigEntry changed{"ONCHANGED", 0, 0}, periodic{"ONTIME", 0.2f, 0};
  EXPECT_EQ(BasePageBoxText(&changed), "");
  EXPECT_EQ(FilePageBoxText(&changed), "ONCHANGED");
  EXPECT_EQ(BasePageBoxText(&periodic), "ontime 0.20");
  EXPECT_EQ(BasePageBoxText(nullptr), "OFF");

  PortLogMap file;
  std::vector<std::string> texts(10, "OFF");
  texts[2] = "ONCHANGED";
  // The trigger is typed in lower case and stored in upper case on this page.
  texts[9] = "onmark";
  texts[0] = "ontime 0.1";
  EXPECT_EQ(FinishFilePage(texts, file), "");
  EXPECT_EQ(file["GPSEPHEMB"]->trigger, "ONCHANGED");
  EXPECT_EQ(file["MARKTIMEB"]->trigger, "ONMARK");
  EXPECT_FLOAT_EQ(file["RANGECMPB"]->period, 0.1f);
  texts[5] = "sometimes";
  EXPECT_EQ(FinishFilePage(texts, file), "BESTPOSB's config is not correct.");
  // Unlike the CMR page, the file page may be entirely off, since logging nothing to the file is a
  // valid choice.
  EXPECT_EQ(FinishFilePage(std::vector<std::string>(10, "OFF"), file), "");  // all off is accepted
}

TEST(RoverPages, FillShowsTheFormTheReceiverReports) {
  // The number is the place in the format box, found from the name the receiver reports: 2 for the
  // B form, 1 for the A form and 0 for the name without a letter.
  const std::pair<const char*, int> forms[] = {{"RANGEB", 2}, {"RANGEA", 1}, {"RANGE", 0}};
  size_t range = 14;  // RANGE's place among the rover logs
  for (const auto& [name, form] : forms) {
    PortLogMap received;
    Put(received, name, "ONTIME", 1);
    RoverPage page;
    FillRoverPage(received, page);
    EXPECT_EQ(page[range].trigger, "ontime 1") << name;
    EXPECT_EQ(page[range].format, form) << name;
    EXPECT_EQ(page[0].trigger, "OFF");
    // GPSEPHEM was not received, so its row is off and its format box stands on the B form.
    EXPECT_EQ(page[11].format, 2);
  }
  PortLogMap received;
  Put(received, "GPSEPHEMB", "ONCHANGED", 0);
  RoverPage page;
  FillRoverPage(received, page);
  EXPECT_EQ(page[11].trigger, "ONCHANGED");
  // The table has a row for each form of a log, so it is longer than a page, which has one row per
  // log.
  EXPECT_EQ(RoverLogTable().size(), 56u);
}

TEST(RoverPages, StoreChecksEveryPageBeforeStoring) {
  std::array<RoverPage, 4> pages;
  for (RoverPage& page : pages) page = DefaultRoverPage();
  PortLogMaps edited;
  Put(edited[PortCom1], "RANGE", "ONTIME", 1);
  Put(edited[PortCom1], "RANGEA", "ONTIME", 1);
  pages[0][14] = {"ontime 0.2", 1};  // RANGE in ASCII on COM1
  pages[3][25] = {"ONMARK", 1};      // MARKPOS in ASCII on FILE
  // RANGE in the A form is limited in rate, and 0.2 s is too fast for it. The file page is
  // faultless by itself, yet MARKPOSA is not stored either, because all four pages are judged
  // before the first is stored.
  EXPECT_EQ(StoreRoverPages(pages, edited), "RANGEA's frequency is too high for display.");
  EXPECT_EQ(edited[PortFile].count("MARKPOSA"), 0u);

  // The same period is accepted in the B form, so the limit concerns the form and not the log.
  pages[0][14] = {"ontime 0.2", 2};
  pages[0][0] = {"ontime 0.05", -1};  // NMEA: no rate limit
  EXPECT_EQ(StoreRoverPages(pages, edited), "");
  EXPECT_EQ(edited[PortCom1]["RANGEB"]->trigger, "ONTIME");
  // Choosing one form turns the other two off. Their entries stay in the map as OFF, which is what
  // lets a later comparison produce an unlog for a form the receiver still has on.
  EXPECT_EQ(edited[PortCom1]["RANGE"]->trigger, "OFF");
  EXPECT_EQ(edited[PortCom1]["RANGEA"]->trigger, "OFF");
  EXPECT_EQ(edited[PortFile]["MARKPOSA"]->trigger, "onmark");
  EXPECT_FLOAT_EQ(edited[PortCom1]["GPGGA"]->period, 0.05f);

  pages[1][11] = {"whenever", 2};
  EXPECT_EQ(StoreRoverPages(pages, edited), "GPSEPHEMB's config is not correct.");
  pages[1][11] = {"OnChanged", -1};  // a typed-over format box: every form is chosen
  EXPECT_EQ(StoreRoverPages(pages, edited), "");
  for (const char* name : {"GPSEPHEM", "GPSEPHEMA", "GPSEPHEMB"})
    EXPECT_EQ(edited[PortCom2][name]->trigger, "onchanged");
}

// Logs saved as read back send nothing: a trigger the page does not know is not taken for the
// known one it begins with, and forms the page does not show are not turned off. Typed-over
// boxes go out.
TEST(RoverPages, UneditedLogsKeepTheReceiversEntries) {
  PortLogMaps received, edited;
  // This trigger begins with ONMARK, so matching by prefix would store it as onmark and the save
  // would change the receiver's setting.
  Put(received[PortCom1], "MARKPOSA", "ONMARKTIMETIME", 0);
  // Shown as a plain 1 s. Storing the period read back from the text would differ slightly from
  // the received one, so an untouched box has to keep the entry itself.
  Put(received[PortFile], "GPGGA", "ONTIME", 1.000002f);
  Put(received[PortCom2], "RANGEA", "ONTIME", 1);  // two forms on: the page shows B
  Put(received[PortCom2], "RANGEB", "ONTIME", 1);
  Put(received[PortUsb], "RANGE", "ONTIME", 1);  // shown as B, which is off
  Put(received[PortUsb], "RANGEB", "OFF", 0);
  // The receiver's own periods, which the page would not take typed: shown whole and kept.
  Put(received[PortCom1], "GPGSV", "ONTIME", 0.5f);
  Put(received[PortCom1], "GPRMC", "ONTIME", 0.125f);
  ResetEditedToReceived(received, edited);
  std::array<RoverPage, 4> pages;
  for (size_t p = 0; p < pages.size(); ++p) {
    // The defaults are set first and the received logs are laid over them, port by port in the
    // order of kDiffPorts.
    pages[p] = DefaultRoverPage();
    FillRoverPage(received[kDiffPorts[p].port], pages[p]);
  }
  ASSERT_EQ(pages[0][25].trigger, "ONMARKTIMETIME");
  EXPECT_EQ(pages[0][1].trigger, "ontime 0.50");
  EXPECT_EQ(pages[0][5].trigger, "ontime 0.125");
  ASSERT_EQ(StoreRoverPages(pages, edited), "");
  // With every box as shown, the comparison finds nothing. In particular RANGEA on COM2 and RANGE
  // on USB are not turned off, though the page does not show those forms as chosen.
  EXPECT_EQ(Joined(DiffLogConfig(ConfigDialog::Rover, received, edited)), "");
  EXPECT_EQ(edited[PortCom1]["MARKPOSA"]->trigger, "ONMARKTIMETIME");
  // A period typed another way is the same period.
  pages[0][1].trigger = "ontime 0.5";
  pages[0][5].trigger = "Ontime 0.1250";
  ASSERT_EQ(StoreRoverPages(pages, edited), "");
  EXPECT_EQ(Joined(DiffLogConfig(ConfigDialog::Rover, received, edited)), "");

  // Now the text differs from what was shown, so the box counts as typed and replaces the longer
  // trigger.
  pages[0][25].trigger = "onmark";
  pages[3][0].trigger = "ontime 2";
  ASSERT_EQ(StoreRoverPages(pages, edited), "");
  EXPECT_EQ(Joined(DiffLogConfig(ConfigDialog::Rover, received, edited)),
            "log com1 MARKPOSA onmark\r\nlog file GPGGA ontime 2.00\r\n");
}

TEST(ConfigSend, LongTextsGoOutInPiecesAtLineEnds) {
  // Every rover log of four ports switched to another form: a log and two unlogs each.
  PortLogMaps received, edited;
  std::vector<std::string> lines;
  for (const ConfigPort& port : kDiffPorts)
    for (const RoverLogRow& row : RoverLogTable()) {
      // Every row is received as on at 1 s and edited to something else, so each one yields a
      // command: 56 rows on 4 ports make 224 commands before the tail.
      Put(received[port.port], row.name, "ONTIME", 1);
      Put(edited[port.port], row.name, row.form == 2 ? "ONTIME" : "OFF",
          row.form == 2 ? 5.0f : 0.0f);
    }
  std::string text =
      JoinCommands(DiffLogConfig(ConfigDialog::Rover, received, edited), kRoverSaveTail);
  ASSERT_GT(text.size(), 4096u);
  std::vector<std::string> pieces = SplitAtLineEnds(text, 4095);
  ASSERT_GE(pieces.size(), 2u);
  std::string joined;
  // No piece may exceed the limit or stop inside a command, and together they must give the text
  // again without loss, repetition or change of order.
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), 4095u);
    EXPECT_TRUE(piece.ends_with("\r\n"));
    joined += piece;
  }
  EXPECT_EQ(joined, text);
  // A line that exactly fills the limit, here 3 characters with its line end, is still one piece.
  // A last line without a line end is kept as it is.
  EXPECT_EQ(SplitAtLineEnds("a\r\nb", 3), (std::vector<std::string>{"a\r\n", "b"}));
}

TEST(ConfigSend, AFailedSendSaysWhetherTheReceiverGotPartOfIt) {
  ReceiverState state;
  LogConfigChoice logs;
  PortLogMaps& edited = logs.edited;
  for (const ConfigPort& port : kDiffPorts)
    for (const RoverLogRow& row : RoverLogTable())
      Put(edited[port.port], row.name, "ONTIME", 1);  // a text of several pieces
  // Failing at 0 means that the receiver got nothing and keeps its old settings. Failing at 1
  // means that the first piece was accepted, so the receiver holds part of the new configuration
  // and the user has to be told so.
  for (size_t failAt : {size_t{0}, size_t{1}}) {
    RecordingSender sender;
    sender.failAt = failAt;
    BaseSaveForm form;
    ConfigSaveResult result = BaseConfigSave(form, state, logs, sender);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.failure, failAt == 0 ? kNothingSent : kHalfConfigured);
    EXPECT_EQ(sender.sent.size(), failAt);
    // The requests for the read-back are at the end of the text and did not go out. The mode must
    // therefore stay as it was, or the program would expect a read-back that is not coming.
    EXPECT_EQ(state.receivedLogConfig.readbackMode.load(), ReadbackNone);
  }
}

TEST(ConfigSend, ClosedLinkSendsNothingAndLeavesTheMode) {
  ReceiverState state;
  LogConfigChoice logs;
  RecordingSender sender;
  sender.open = false;
  std::array<RoverPage, 4> pages;
  for (RoverPage& page : pages) page = DefaultRoverPage();
  ConfigSaveResult result = RoverConfigSave(pages, state, logs, sender);
  EXPECT_FALSE(result.sent);
  // A closed link is reported as a failure and not as a refusal: the form was in order, and the
  // same save can be tried again once the link is open.
  EXPECT_TRUE(result.refusal.empty());
  EXPECT_EQ(result.failure, kNotConnected);
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_EQ(state.receivedLogConfig.readbackMode.load(), ReadbackNone);
  StartReadback(ConfigDialog::Rover, state, sender);  // Read&Refresh sets the mode anyway
  EXPECT_EQ(state.receivedLogConfig.readbackMode.load(), ReadbackRover);
  sender.open = true;
  StartReadback(ConfigDialog::Base, state, sender);
  // The list holds the base request alone, so the rover read-back asked for on the closed link
  // sent nothing and was not kept for later, although it did set the mode.
  EXPECT_EQ(sender.sent, std::vector<std::string>{std::string(kBaseReadback)});
}
