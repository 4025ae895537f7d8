/*
 * Checks how files are told apart by their content: a RINEX kind taken from the first header line,
 * GGA tracks from their sentences, and receiver recordings from their binary frames. Invented
 * header lines cover the spellings of type and system. Real fixtures are then put to several
 * checks, so a file accepted by one must also be refused by others. The last test covers the
 * stream form of the GGA check, which has to leave the caller's read position where it found it.
 */
#include "stationdesk/core/gnss/FileKind.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/common/TempFolder.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/" + name;
}

// Builds a header line in RINEX's fixed columns: three fields padded to 20 characters put the
// label at column 60. The padding widens but never cuts, so a field longer than 20 characters
// would push the label out of place.
std::string Line(const char* start, const char* type, const char* system, const char* label) {
  char text[100];
  std::snprintf(text, sizeof text, "%-20s%-20s%-20s%s", start, type, system, label);
  return text;
}

// The first lines of the RINEX versions and writers the suite meets, its own writer's included.
TEST(FileKind, RinexKindFromTheFirstLine) {
  constexpr const char* kLabel = "RINEX VERSION / TYPE";
  using T = RinexFileType;
  using S = GnssSystem;
  // An empty kind means the line must be refused. A blank system field counts as GPS unless the
  // type text names another system, as the GLONASS, BDS and GEO rows do.
  const struct {
    std::string line;
    std::optional<RinexKind> kind;
  } cases[] = {
      {Line("     2.11", "OBSERVATION DATA", "Mixed(MIXED)", kLabel),
       RinexKind{T::Observation, S::Mixed}},
      {Line("     2.10", "OBSERVATION DATA", "", kLabel), RinexKind{T::Observation, S::Gps}},
      {Line("     3.04", "O", "R", kLabel), RinexKind{T::Observation, S::Glonass}},
      {Line("     2.11", "NAVIGATION DATA", "GPS(GPS)", kLabel), RinexKind{T::Navigation, S::Gps}},
      {Line("     2.10", "N: GPS NAV DATA", "", kLabel), RinexKind{T::Navigation, S::Gps}},
      {Line("     2.10", "GLONASS NAV DATA", "", kLabel), RinexKind{T::Navigation, S::Glonass}},
      {Line("     2.10", "N: BDS NAV DATA", "", kLabel), RinexKind{T::Navigation, S::BeiDou}},
      {Line("     2.10", "H: GEO NAV MSG DATA", "", kLabel), RinexKind{T::Navigation, S::Sbas}},
      {Line("     3.02", "N: GNSS NAV DATA", "C: BeiDou", kLabel),
       RinexKind{T::Navigation, S::BeiDou}},
      {Line("     3.03", "N: GNSS NAV DATA", "M: MIXED", kLabel),
       RinexKind{T::Navigation, S::Mixed}},
      {Line("     3.03", "NAVIGATION DATA", "M (Mixed)", kLabel),
       RinexKind{T::Navigation, S::Mixed}},
      // Meteorological and clock files, a cut line, no label: none of the suite's kinds.
      {Line("     2.11", "METEOROLOGICAL DATA", "", kLabel), std::nullopt},
      {Line("     3.00", "C", "G", kLabel), std::nullopt},
      {Line("     2.11", "NAVIGATION DATA", "", "RINEX VERSION"), std::nullopt},
      {"     3.03           OBSERVATION DATA", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<RinexKind> kind = RinexKindOfFirstLine(c.line);
    // Stops the test on a mismatch, so that below this line a kind that was found can be compared
    // with an expected one that surely exists.
    ASSERT_EQ(kind.has_value(), c.kind.has_value()) << c.line;
    if (!kind) continue;
    EXPECT_EQ(kind->type, c.kind->type) << c.line;
    EXPECT_EQ(kind->system, c.kind->system) << c.line;
  }
}

// Real files: RINEX 2 and 3, observations and navigation, a GGA log and a receiver recording,
// each known as itself and as nothing else.
TEST(FileKind, RealFilesAreKnownByWhatTheyHold) {
  const auto v2Observation = RinexKindOfFile(Fixture("phototagger/georinex_14601736.18o"));
  ASSERT_TRUE(v2Observation);
  EXPECT_EQ(v2Observation->type, RinexFileType::Observation);
  EXPECT_TRUE(IsRinexNavigationFile(Fixture("phototagger/georinex_14601736.18n")));
  EXPECT_TRUE(IsRinexNavigationFile(Fixture("phototagger/CEDA00USA_R_20182100000_01D_MN.rnx")));
  EXPECT_FALSE(IsRinexNavigationFile(Fixture("epochfit/navrinex_DUTH0630.22O")));

  const std::string nmea = Fixture("stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  const std::string recording = Fixture("obsmill/rcvr1_session.dat");
  EXPECT_TRUE(IsGgaTrackFile(nmea));
  EXPECT_FALSE(IsGgaTrackFile(recording));
  EXPECT_TRUE(HoldsReceiverLogFrames(recording));
  EXPECT_FALSE(HoldsReceiverLogFrames(nmea));
  EXPECT_FALSE(HoldsReceiverLogFrames(Fixture("obsmill/ubx/pygnssutils_testobsnavdata.ubx")));
  EXPECT_FALSE(RinexKindOfFile(nmea));
  // A file that cannot be opened has no kind; it is not an error of its own.
  EXPECT_FALSE(RinexKindOfFile(Fixture("missing")));

  // The first frame alone is a recording; with one byte of its body changed it is none.
  const std::string all = ReadFile(recording);
  const std::size_t start = all.find("\xAA\x44\x12\x1C");
  ASSERT_NE(start, std::string::npos);
  // The body length is stored low byte first at offset 8 of the header. The casts matter: a plain
  // char of 0x80 or more could be sign-extended and spoil the sum. The whole frame is then 28
  // header bytes (the 0x1C of the sync pattern), the body and a 4-byte CRC.
  const std::size_t body = static_cast<unsigned char>(all[start + 8]) |
                           (static_cast<unsigned char>(all[start + 9]) << 8);
  std::string frame = all.substr(start, 28 + body + 4);
  TempFolder folder;
  // The junk in front shows that a frame is searched for and need not open the file.
  EXPECT_TRUE(HoldsReceiverLogFrames(folder.Write("one.bin", "junk" + frame)));
  // Offset 30 lies just past the 28-byte header, so the sync bytes and the length still read
  // correctly and only the CRC can give the change away.
  frame[30] = static_cast<char>(frame[30] ^ 0x01);
  EXPECT_FALSE(HoldsReceiverLogFrames(folder.Write("bad.bin", "junk" + frame)));
}

TEST(FileKind, GgaCheckRestoresThePosition) {
  std::istringstream track("x\n$GPGGA,1\n$GPGGA,2\n$GNGGA,3\n");
  std::string first;
  // Taking one line first moves the position off zero. A check that merely rewound to the start
  // would hand back "x" below instead of the first sentence.
  std::getline(track, first);
  EXPECT_TRUE(HoldsGgaSentences(track));
  std::string next;
  std::getline(track, next);
  EXPECT_EQ(next, "$GPGGA,1");
  // Two sentences are too few, while the three above were enough.
  std::istringstream two("$GPGGA,1\n$GPGGA,2\n");
  EXPECT_FALSE(HoldsGgaSentences(two));
}

}  // namespace
