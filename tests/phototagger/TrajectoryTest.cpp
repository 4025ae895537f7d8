/*
 * Feeds the text of a result.ppk to SendTrajectory and compares the calls it makes for the map
 * page, in order. Gga and Mark build the lines of such a file, and Calls flattens each call into
 * its function name and arguments, so that an expectation reads like the page's script. The first
 * position found becomes fitTheCurrent and later ones addDot2; finishDotPos closes a track that
 * had a position and was not cancelled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "phototagger/TrajectoryCalls.h"
#include "tests/common/GgaCases.h"

namespace {

// With cancelAfterFirst the caller's flag is the very one SendTrajectory watches, and the callback
// sets it during the first call, as a user would cancel in the middle of the sending. Without it a
// local flag stays false.
std::vector<std::string> Calls(const std::string& ppk,
                               std::atomic<bool>* cancelAfterFirst = nullptr) {
  std::istringstream file(ppk);
  std::vector<std::string> calls;
  std::atomic<bool> cancel{false};
  // The identity datum: the values reach the page as read.
  const MapDatum same = [](double lat, double lon, double& outLat, double& outLon) {
    outLat = lat;
    outLon = lon;
  };
  SendTrajectory(file, same, cancelAfterFirst ? *cancelAfterFirst : cancel,
                 [&](const TrajectoryCall& call) {
                   std::string text = kTrajectoryFunctions[call.function];
                   for (const std::string& argument : call.arguments) text += " " + argument;
                   calls.push_back(text);
                   if (cancelAfterFirst) *cancelAfterFirst = true;
                   return true;
                 });
  return calls;
}

// With its checksum, as Epochfit copies the track's sentences into result.ppk.
std::string Gga(const char* lat, char ns, const char* lon, char ew, int quality) {
  const std::string body = std::string("GPGGA,100000.00,") + lat + "," + ns + "," + lon + "," + ew +
                           "," + std::to_string(quality) + ",10,1.0,50.0,M,0.0,M,1.0,0000";
  // An NMEA checksum is the exclusive or of the characters between "$" and "*", written as two
  // hexadecimal digits. The body is therefore built without either sign.
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "*%02X\r\n", sum);
  return "$" + body + checksum;
}

// Status and position vary; the solution type stays NARROW_INT, so a differing last argument of
// addDot2 does not come from the mark.
std::string Mark(const char* status, const char* lat, const char* lon) {
  return std::string("#MARKPOSA,COM2,0,0.0,FREEWHEELING,2000,1.000,00000000,0,1;") + status +
         ",NARROW_INT," + lat + "," + lon + ",50.0,0.0,WGS84*0\r\n";
}

TEST(Trajectory, PointsMarksAndTheirLabelsInFileOrder) {
  // Angles are degrees and minutes run together: 2230.0600 is 22 + 30.06 / 60 = 22.501. The $GNGGA
  // sentence draws nothing, since its characters give the checksum 58 and not 00, and neither does
  // the last one, which has no position.
  const std::string ppk =
      Gga("2230.0000", 'N', "11315.0000", 'E', 1) + Gga("2230.0600", 'N', "11315.0000", 'E', 4) +
      Gga("2230.5000", 'S', "11315.0000", 'W', 5) + Mark("SOL_COMPUTED", "22.6", "113.3") +
      "$GNGGA,100001.00,2231.0000,N,11315.0000,E,4,10,1.0,50.0,M,0.0,M,1.0,0000*00\r\n" +
      Gga("2231.2000", 'N', "11315.0000", 'E', 4) + Gga("", ' ', "", ' ', 0);
  // PIC1 is set at the last point before the mark, not at the mark's own place, which follows as a
  // dot of its own. That dot carries 5, the quality of the sentence read last.
  EXPECT_EQ(Calls(ppk), (std::vector<std::string>{
                            "fitTheCurrent 113.250000000000 22.500000000000",
                            "addDot2 113.250000000000 22.501000000000 4",
                            "addDot2 -113.250000000000 -22.508333333333 5",
                            "markSelectPoint -113.250000000000 -22.508333333333 PIC1",
                            "addDot2 113.300000000000 22.600000000000 5",
                            "addDot2 113.250000000000 22.520000000000 4",
                            "finishDotPos",
                        }));
}

TEST(Trajectory, MarksBeforeTheFirstPointAndMarksWithoutPosition) {
  // The first mark serves as the starting point and gets no label. The second has no solution, so
  // it draws no dot, yet it is labelled at the last point and counted, which makes the third PIC3.
  // With no GGA sentence read, the quality is 0.
  const std::string ppk = Mark("SOL_COMPUTED", "22.6", "113.3") +
                          Mark("INSUFFICIENT_OBS", "0.0", "0.0") +
                          Mark("SOL_COMPUTED", "22.7", "113.4");
  EXPECT_EQ(Calls(ppk), (std::vector<std::string>{
                            "fitTheCurrent 113.300000000000 22.600000000000",
                            "markSelectPoint 113.300000000000 22.600000000000 PIC2",
                            "markSelectPoint 113.300000000000 22.600000000000 PIC3",
                            "addDot2 113.400000000000 22.700000000000 0",
                            "finishDotPos",
                        }));
  std::atomic<bool> cancel{false};
  EXPECT_EQ(Calls(ppk, &cancel).size(), 1u);  // cancelled: no more points and no finishDotPos
}

// What the result list refuses, the map refuses too: no "nan" or "inf" reaches the map offsets.
TEST(Trajectory, PositionsThatAreNoPlaceOnTheEarthDrawNothing) {
  // Each line but the last has an angle that is not finite or is off the globe: 9100.0000 is 91
  // degrees north, and 1e400 is too large for a double. The last mark is thus the first position
  // and gets no label, as no point precedes it.
  const std::string ppk =
      Gga("nan", 'N', "11315.0000", 'E', 4) + Gga("2230.0000", 'N', "inf", 'E', 4) +
      Gga("9100.0000", 'N', "0", 'E', 4) + Mark("SOL_COMPUTED", "nan", "113.3") +
      Mark("SOL_COMPUTED", "22.6", "inf") + Mark("SOL_COMPUTED", "22.6", "1e400") +
      Mark("SOL_COMPUTED", "22.7", "113.4");
  EXPECT_EQ(Calls(ppk), (std::vector<std::string>{
                            "fitTheCurrent 113.400000000000 22.700000000000",
                            "finishDotPos",
                        }));
}

// The table every program that reads GGA runs: a sentence with an angle off the globe draws no
// point, as it gives no position on Stationdesk's map nor in Epochfit's result.
TEST(Trajectory, TakesTheLibraryReadersPositionOrNoPoint) {
  for (const gga_cases::Case& c : gga_cases::Table()) {
    SCOPED_TRACE(gga_cases::Describe(c));
    const std::vector<std::string> calls = Calls(gga_cases::Sentence(c));
    // A case without northDegrees expects no call at all: finishDotPos is not sent either when no
    // position was found.
    if (!c.northDegrees) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    // One position gives fitTheCurrent and finishDotPos. The arguments are longitude first, then
    // latitude.
    ASSERT_EQ(calls.size(), 2u);
    double longitude = 0, latitude = 0;
    ASSERT_EQ(std::sscanf(calls[0].c_str(), "fitTheCurrent %lf %lf", &longitude, &latitude), 2);
    EXPECT_NEAR(latitude, *c.northDegrees, 1e-9);
    EXPECT_NEAR(longitude, c.eastDegrees, 1e-9);
  }
}

}  // namespace

// A GGA sentence of any talker, also behind binary bytes on its line, is read as Epochfit reads
// the same file.
TEST(Trajectory, ASentenceIsFoundWhereItStarts) {
  std::string gn = Gga("2230.0000", 'N', "11315.0000", 'E', 4);
  // Changing the talker from GP to GN changes the checksum too, so it is computed again and put in
  // place of the old ending; with the old one the sentence would be refused.
  gn.replace(1, 2, "GN");
  unsigned sum = 0;
  for (char c : gn.substr(1, gn.find('*') - 1)) sum ^= static_cast<unsigned char>(c);
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "*%02X\r\n", sum);
  gn = gn.substr(0, gn.find('*')) + checksum;
  // The bytes stand before the "$" on the same line, so the first sentence is found only if the
  // reader looks for its start within the line. It supplies the starting point, 22.501, and the GN
  // sentence the dot.
  const std::string ppk = "\xB5\x62\x01\x07" + Gga("2230.0600", 'N', "11315.0000", 'E', 4) + gn;
  EXPECT_EQ(Calls(ppk), (std::vector<std::string>{
                            "fitTheCurrent 113.250000000000 22.501000000000",
                            "addDot2 113.250000000000 22.500000000000 4",
                            "finishDotPos",
                        }));
}
