// The RTK page's checks and texts without its window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stationdesk/config/RtkPageForm.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

// The Rover entry of the page's first Save example: ECEF typed, GPS only, elevation 10, no
// streams, log Off, GGA at 5 Hz.
RtkPageEntry RoverEntry() {
  // This entry passes every check, so a test that changes one field knows that a refusal comes
  // from that change.
  RtkPageEntry e;
  e.positionMode = 0;
  e.positionSetting = SettingEcef;
  e.position = {"-2418145.1234", "5385997.5000", "2405374.2500"};
  e.storedPosition = {-2418145.1234, 5385997.5, 2405374.25};
  e.delta = {"0.1", "0", "-1.5"};
  e.gps = true;
  e.elevation = "10";
  e.inputShown = "Off";
  e.outputShown = "Off";
  e.logOption = 0;
  // The first rate is GGA; 5 Hz becomes a period of 1000 / 5 = 200 ms, and off becomes 0.
  e.nmeaRates = {"5", "off", "off", "off", "off", "off", "off"};
  return e;
}

TEST(RtkPageForm, SaveTakesTheEntry) {
  RtkSaveCheck check = CheckRtkSave(RoverEntry());
  ASSERT_EQ(check.refusal, "");
  const RtkConfig& c = check.config;
  EXPECT_EQ(c.positionMode, 0);
  // GPS alone is bit 0x01 of the mask.
  EXPECT_EQ(c.constellationMask, 1);
  EXPECT_EQ(c.elevationMask, 10.0f);
  EXPECT_EQ(c.position[0], -2418145.1234);
  EXPECT_EQ(c.delta[2], -1.5);
  EXPECT_EQ(c.logFileOption, 0);
  EXPECT_EQ(c.nmeaPeriods, (std::array<uint16_t, 7>{200, 0, 0, 0, 0, 0, 0}));

  // Any combination of the three systems goes out; a rate of 1 Hz and 0.5 Hz as their periods.
  RtkPageEntry e = RoverEntry();
  e.gps = false;
  e.glonass = e.beidou = true;
  e.nmeaRates[1] = "1";
  e.nmeaRates[2] = "0.5";
  check = CheckRtkSave(e);
  ASSERT_EQ(check.refusal, "");
  // GLONASS is 0x08 and BeiDou 0x20, together 0x28, with the GPS bit gone.
  EXPECT_EQ(check.config.constellationMask, 0x28);
  EXPECT_EQ(check.config.nmeaPeriods[1], 1000);
  EXPECT_EQ(check.config.nmeaPeriods[2], 2000);

  // The RTCM antenna position: a Rover sends mode 4 and no position.
  e = RoverEntry();
  e.positionSetting = SettingFromRtcm;
  // The position texts are left blank on purpose: with the RTCM setting they are not required, and
  // the Rover's mode 0 goes out as 4.
  e.position = {};
  check = CheckRtkSave(e);
  ASSERT_EQ(check.refusal, "");
  EXPECT_EQ(check.config.positionMode, 4);
}

TEST(RtkPageForm, AnUnchangedRateKeepsTheReceiversPeriod) {
  // Periods the rate text rounds (3000 reads back as 3003) and those it shows as a refused rate.
  const std::array<uint16_t, 7> periods = {3000, 30000, 60000, 64517, 65535, 7, 0};
  RtkPageEntry e = RoverEntry();
  e.receivedPeriods = periods;
  // The texts come from the same function that shows a period, so each one counts as unchanged and
  // the received period is taken in its place.
  for (size_t i = 0; i < periods.size(); ++i) e.nmeaRates[i] = NmeaRateText(periods[i]);
  RtkSaveCheck check = CheckRtkSave(e);
  ASSERT_EQ(check.refusal, "");
  EXPECT_EQ(check.config.nmeaPeriods, periods);
  // A rate the user changed is read from its text.
  e.nmeaRates[0] = "2";
  // This text no longer matches the received period, so it is converted: 1000 / 2 = 500 ms.
  EXPECT_EQ(CheckRtkSave(e).config.nmeaPeriods[0], 500);
}

TEST(RtkPageForm, AnUnchangedDeltaKeepsTheReceiversValue) {
  RtkPageEntry e = RoverEntry();
  // 12000 is outside the range allowed for typing, and 0.00004 is lost in a text with four
  // decimals. Reading the texts would refuse the first and turn the second into 0.
  e.receivedDelta = std::array<double, 3>{12000, 0.00004, -3};
  e.delta = {"12000.0000", "0.0000", "-3.0000"};
  RtkSaveCheck check = CheckRtkSave(e);
  ASSERT_EQ(check.refusal, "");
  EXPECT_EQ(check.config.delta, *e.receivedDelta);
  // Typed, the same delta is judged.
  e.delta[0] = "12000";
  EXPECT_EQ(CheckRtkSave(e).refusal, "The Delta E value must be one number from -10000 to 10000.");
}

// Each row edits a fresh valid entry and expects the exact refusal. Rows that break two fields at
// once fix the order of the checks, because only the first refusal is returned.
TEST(RtkPageForm, SaveRefusesInThePagesOrder) {
  struct Case {
    const char* name;
    void (*edit)(RtkPageEntry&);
    const char* refusal;
  };
  const Case cases[] = {
      {"NoMode",
       [](RtkPageEntry& e) {
         // Both choices are missing, and the mode must be the one reported.
         e.positionMode = -1;
         e.positionSetting = -1;
       },
       "Please select Position Mode!"},
      {"NoSetting", [](RtkPageEntry& e) { e.positionSetting = -1; },
       "Please select Position Setting!"},
      {"BlankY", [](RtkPageEntry& e) { e.position[1] = "  "; }, "Must input the position data-Y!"},
      {"BaseFromRtcm",
       [](RtkPageEntry& e) {
         // Only a Rover may take its position from RTCM; the same setting with mode 1, the base,
         // is refused.
         e.positionMode = 1;
         e.positionSetting = SettingFromRtcm;
       },
       "Do not select RTCM when the position mode is base!"},
      {"NoDeltaN", [](RtkPageEntry& e) { e.delta[1] = ""; }, "Must input the delta data-N!"},
      {"NoSystem", [](RtkPageEntry& e) { e.gps = false; }, "The NavigationSys is not supported!"},
      {"NoElevation", [](RtkPageEntry& e) { e.elevation = ""; }, "Must input the elemask data!"},
      {"ElevationBeyondAnAngle", [](RtkPageEntry& e) { e.elevation = "95"; },
       "The elemask must be from -90 to 90!"},
      {"NoInput",
       [](RtkPageEntry& e) {
         // Input and output are both blank; the input check comes first. The next row blanks the
         // output alone and gets the other text.
         e.inputShown = "";
         e.outputShown = "";
       },
       "Must input the input/output data!"},
      {"NoOutput", [](RtkPageEntry& e) { e.outputShown = ""; },
       "Must input the Solution Output data!"},
      {"NoLog",
       [](RtkPageEntry& e) {
         // The missing log option is reported before the blank GGA rate.
         e.logOption = -1;
         e.nmeaRates[0] = "";
       },
       "Must input the log option data!"},
      {"NoRate", [](RtkPageEntry& e) { e.nmeaRates[6] = ""; }, "Must input the nmea option!"},
      {"NegativeRate", [](RtkPageEntry& e) { e.nmeaRates[3] = "-1"; },
       "The GSA rate must be off or one number of hertz from 0.016 to 1000."},
      {"RateNoNumber", [](RtkPageEntry& e) { e.nmeaRates[0] = "abc"; },
       "The GGA rate must be off or one number of hertz from 0.016 to 1000."},
      // Every typed number is one number in its range, or refused by its name.
      {"DeltaNan", [](RtkPageEntry& e) { e.delta[0] = "nan"; },
       "The Delta E value must be one number from -10000 to 10000."},
      {"DeltaInfinite", [](RtkPageEntry& e) { e.delta[1] = "1e309"; },
       "The Delta N value must be one number from -10000 to 10000."},
      {"DeltaTwoNumbers", [](RtkPageEntry& e) { e.delta[2] = "1 2"; },
       "The Delta U value must be one number from -10000 to 10000."},
      {"EcefLetters", [](RtkPageEntry& e) { e.position[0] = "abc"; },
       "The X value must be one number from -10000000 to 10000000."},
      // Each axis in its range, the three together no place on the Earth's surface.
      {"EcefUnderTheGround", [](RtkPageEntry& e) { e.position[0] = "95"; },
       "The X, Y and Z values must give a height from -1000 to 10000 m above the ellipsoid."},
      {"EcefAboveTheSky",
       [](RtkPageEntry& e) {
         // X is inside its own limit of 10000000, but the point lies on the equator, where the
         // ellipsoid's radius is about 6378137 m, so its height is over 2600 km.
         e.position = {"9000000", "0", "0"};
       },
       "The X, Y and Z values must give a height from -1000 to 10000 m above the ellipsoid."},
      {"EcefAtTheCentre",
       [](RtkPageEntry& e) {
         // All three are valid numbers, yet the Earth's centre is far below the lowest height
         // allowed.
         e.position = {"0", "0", "0"};
       },
       "The X, Y and Z values must give a height from -1000 to 10000 m above the ellipsoid."},
      {"LatitudeBeyondThePole",
       [](RtkPageEntry& e) {
         e.positionSetting = SettingDegrees;
         e.position = {"95", "113", "10"};
       },
       "The Latitude value must be one number from -90 to 90."},
      {"LatitudeTwoNumbers",
       [](RtkPageEntry& e) {
         // Two numbers in one field must not be read as the first of them, which alone would be a
         // valid latitude.
         e.positionSetting = SettingDegrees;
         e.position = {"22.5 113", "113", "10"};
       },
       "The Latitude value must be one number from -90 to 90."},
      // The d,m,s texts that do not read no longer send the position taken before.
      {"DmsLetters",
       [](RtkPageEntry& e) {
         e.positionSetting = SettingDms;
         e.position = {"abc", "113 0 0", "10"};
       },
       "The Latitude value must be d m s (minutes and seconds below 60) from -90 to 90 degrees."},
      {"DmsMinutes",
       [](RtkPageEntry& e) {
         // 60 minutes is the first value refused, as it should have been carried into the degrees.
         // The latitude is valid, so the refusal names the longitude.
         e.positionSetting = SettingDms;
         e.position = {"22 30 0", "113 60 0", "10"};
       },
       "The Longitude value must be d m s (minutes and seconds below 60) from -180 to 180 "
       "degrees."},
      {"HeightLetters",
       [](RtkPageEntry& e) {
         // Latitude and longitude are good here, so the check gets as far as the height.
         e.positionSetting = SettingDegrees;
         e.position = {"22.5", "113", "ten"};
       },
       "The Height value must be one number from -1000 to 10000."},
      {"ElevationLetters", [](RtkPageEntry& e) { e.elevation = "abc"; },
       "The elemask must be from -90 to 90!"},
      {"ElevationTrailing", [](RtkPageEntry& e) { e.elevation = "10abc"; },
       "The elemask must be from -90 to 90!"},
  };
  for (const Case& c : cases) {
    // The entry is built anew for each row, so one edit cannot carry over into the next.
    RtkPageEntry e = RoverEntry();
    c.edit(e);
    EXPECT_EQ(CheckRtkSave(e).refusal, c.refusal) << c.name;
  }
}

TEST(RtkPageForm, PositionSettingsRoundTrip) {
  double x = 0, y = 0, z = 0;
  // GeodeticToEcef takes radians, while the texts below are in degrees.
  const double kDegree = M_PI / 180;
  // Just west of the zero meridian and just south of the equator: the sign of 0 whole degrees.
  GeodeticToEcef(-0.5 * kDegree, -0.25 * kDegree, 45.5, x, y, z);
  EcefPosition ecef{x, y, z};

  auto degrees = PositionTextsFor(SettingDegrees, ecef);
  ASSERT_TRUE(degrees);
  EXPECT_EQ((*degrees)[0], "-0.500000000");
  EXPECT_EQ((*degrees)[1], "-0.250000000");
  EXPECT_EQ((*degrees)[2], "45.5000");
  auto dms = PositionTextsFor(SettingDms, ecef);
  ASSERT_TRUE(dms);
  // The whole degrees are 0 here, so the sign has to be written as -0. Without it, half a degree
  // south would read back as half a degree north.
  EXPECT_EQ((*dms)[0], "-0 30 00.000000");
  EXPECT_EQ((*dms)[1], "-0 15 00.000000");

  // Each setting must lead back to the same point from its own texts, so a change to a format has
  // to be made in both directions.
  for (int setting : {SettingDegrees, SettingDms, SettingEcef}) {
    auto texts = PositionTextsFor(setting, ecef);
    ASSERT_TRUE(texts) << setting;
    auto back = EcefFromPositionTexts(setting, *texts);
    ASSERT_TRUE(back) << setting;
    // The tolerance is a millimetre. The ninth decimal of a degree is about 0.1 mm on the ground,
    // so rounding in the texts stays well inside it.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((*back)[i], ecef[i], 1e-3) << setting << " " << i;
  }
  // The RTCM setting has no position of its own to show.
  EXPECT_FALSE(PositionTextsFor(SettingFromRtcm, ecef));
  // A d m s text needs all three parts; 22 30 lacks the seconds.
  EXPECT_FALSE(EcefFromPositionTexts(SettingDms, {"22 30", "113 0 0", "1"}));
  EXPECT_FALSE(EcefFromPositionTexts(SettingEcef, {"1", "", "3"}));
  // Three readable numbers are not enough: this point is a few metres from the Earth's centre.
  EXPECT_FALSE(EcefFromPositionTexts(SettingEcef, {"1", "2", "3"}));
  // A position that is not a number gives no texts at all, rather than texts holding nan.
  EXPECT_FALSE(PositionTextsFor(SettingDegrees, {NAN, 0, 0}));
}

TEST(RtkPageForm, ShowsTheReceiversConfiguration) {
  RtkConfig c;
  c.positionMode = 1;
  // Only the GLONASS bit is set, so a box that ignored its own bit would show up in the checks
  // below.
  c.constellationMask = 0x08;
  c.elevationMask = 9.6f;
  // Showing does not judge the position as saving does: this point is near the Earth's centre and
  // still appears, rounded to four decimals, so 3.00006 becomes 3.0001.
  c.position = {1, 2, 3.00006};
  c.logFileOption = 2;
  // Periods turn back into rates as 1000 / period: 1000 ms is 1 Hz, 200 ms is 5 and 2000 ms is
  // 0.5, while 0 is shown as off.
  c.nmeaPeriods = {1000, 200, 2000, 0, 0, 0, 0};
  c.input = {StreamNtripClient, FormatRtcm3, "user:secret@caster:2101/MNT"};
  c.output = {StreamTcpServer, FormatNmea, ":9000"};
  RtkShownConfig shown = ShowRtkConfig(c);
  EXPECT_EQ(shown.positionMode, 1);
  EXPECT_FALSE(shown.gps);  // every box from its bit
  EXPECT_TRUE(shown.glonass);
  EXPECT_FALSE(shown.beidou);
  EXPECT_FALSE(shown.fromRtcm);
  EXPECT_EQ(shown.position[2], "3.0001");
  EXPECT_EQ(shown.elevation, "9.6");
  EXPECT_EQ(shown.logOption, 2);
  EXPECT_EQ(shown.nmeaRates,
            (std::array<std::string, 7>{"1", "5", "0.5", "off", "off", "off", "off"}));
  // The password between the colon and the @ is masked, while user, host, port and mount point
  // stay readable.
  EXPECT_EQ(shown.input.text, "user:***@caster:2101/MNT");
  EXPECT_EQ(shown.input.format, "RTCM3");
  EXPECT_EQ(shown.output.text, ":9000");
  EXPECT_EQ(shown.output.format, "nmea");

  // The reverse of the save: mode 4 is shown as a Rover, mode 0, with its position taken from
  // RTCM.
  c.positionMode = 4;
  // A stream left at its defaults is shown as Off with an empty format.
  c.input = {};
  shown = ShowRtkConfig(c);
  EXPECT_EQ(shown.positionMode, 0);
  EXPECT_TRUE(shown.fromRtcm);
  EXPECT_EQ(shown.input.text, "Off");
  EXPECT_EQ(shown.input.format, "");
}

// The receiver's elevation mask is shown as it is, and an unchanged save sends it back.
TEST(RtkPageForm, ElevationMaskShownAndSentUnchanged) {
  // Values such as 9.6 and 0.1 have no exact binary form, so the shown text needs enough digits to
  // read back as the very same float. The comparison below therefore allows no tolerance.
  for (float mask : {-5.0f, 12.5f, 10.0f, 9.6f, 0.1f, -0.25f, 89.99f}) {
    RtkConfig c;
    c.elevationMask = mask;
    RtkPageEntry e = RoverEntry();
    e.elevation = ShowRtkConfig(c).elevation;
    RtkSaveCheck check = CheckRtkSave(e);
    ASSERT_EQ(check.refusal, "") << mask;
    EXPECT_EQ(check.config.elevationMask, mask) << e.elevation;
  }
  // No padding zeros are added: a whole number is shown without a decimal point.
  EXPECT_EQ(ExactFloatText(-5), "-5");
  EXPECT_EQ(ExactFloatText(12.5f), "12.5");
}

TEST(RtkPageForm, DetailLimit) {
  // 63 characters is the longest detail that fits; 64 is the first that does not.
  EXPECT_TRUE(DetailFits(std::string(63, 'a')));
  EXPECT_FALSE(DetailFits(std::string(64, 'a')));
}

}  // namespace
