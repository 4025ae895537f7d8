/*
 * Feeds NMEA sentences, written inline or read from recordings, to the position parser and the GSV
 * parser and checks what they leave behind. ParseNmeaPosition fills one NmeaSolution and returns
 * the sentence's kind. HandleGsvSentence gathers satellites into SatelliteTables, which keep state
 * from call to call, so the order of the sentences matters and each test starts with its own
 * tables. A GSV group without a signal id completes with its last message; one with an id waits
 * for a later sentence or for CloseGsvEpochs. CompletedGroups joins both parsers in one loop over
 * a recording.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/NmeaParsers.h"
#include "tests/common/GgaCases.h"

namespace {

// XORs the characters behind the leading '$' and appends the sum as '*' and two uppercase hex
// digits. The body must begin with '$' and must not carry a checksum yet, since its '*' would be
// summed too.
std::string WithChecksum(std::string body) {
  uint8_t sum = 0;
  for (char c : body.substr(1)) sum ^= static_cast<uint8_t>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return body + tail;
}

// Lists the satellite numbers page by page in slot order. It goes by filled, because entries can
// be longer than what has arrived. Slots of satellites that belong to another system are kept and
// read 0, so positions in the list match positions in the sentences.
std::vector<int> Numbers(const SatelliteTable& table) {
  std::vector<int> numbers;
  for (auto& page : table.pages)
    for (int i = 0; i < page.filled; ++i) numbers.push_back(page.entries[i].number);
  return numbers;
}

}  // namespace

// The table every program that reads GGA runs: an angle off the globe or without its
// hemisphere is no position (0, 0) in the record, as it is in Epochfit and Phototagger.
TEST(NmeaPosition, GgaGivesTheLibraryReadersPositionOrNone) {
  // Position and quality are compared with the same optional: when northDegrees is empty, both
  // angles and the quality must be 0.
  for (const gga_cases::Case& c : gga_cases::Table()) {
    SCOPED_TRACE(gga_cases::Describe(c));
    NmeaSolution s;
    // Starts off zero, so that a 0 afterwards proves the parser cleared the field instead of
    // leaving it alone.
    s.latitude = s.longitude = 1;
    LogArrivalFlags flags;
    EXPECT_EQ(ParseNmeaPosition(s, gga_cases::Sentence(c), &flags), NmeaGga);
    EXPECT_TRUE(flags.gpgga);
    // The record keeps angles as ddmm.mmmm, as the sentence has them, so they are converted before
    // the comparison in degrees.
    EXPECT_NEAR(DdmmToDegrees(s.latitude), c.northDegrees.value_or(0), 1e-12);
    EXPECT_NEAR(DdmmToDegrees(s.longitude), c.northDegrees ? c.eastDegrees : 0, 1e-12);
    // A sentence without a position is no fix, whatever its quality field says.
    EXPECT_EQ(s.quality, c.northDegrees ? 4 : 0);
  }
}

TEST(NmeaPosition, GgaFields) {
  NmeaSolution s;
  // The *00 is not this sentence's checksum: the parser does not verify it, which is why the loops
  // over recordings call CheckNmeaChecksum first.
  ParseNmeaPosition(s, "$GNGGA,010203.00,3029.1234,S,12030.5,E,4,12,0.8,10.5,M,-3.2,M,1.7,0000*00",
                    nullptr);
  EXPECT_EQ(s.quality, 4);
  EXPECT_EQ(s.satellitesInUse, 12);
  EXPECT_DOUBLE_EQ(s.altitude, 10.5);
  EXPECT_DOUBLE_EQ(s.undulation, -3.2);
  // The field says 1.7; the fraction of the age is dropped.
  EXPECT_DOUBLE_EQ(s.differentialAge, 1.0);
}

// Coordinates beyond 90 and 180 degrees, with a good checksum, are no position at all.
TEST(NmeaPosition, ImpossibleCoordinatesAreNoPosition) {
  // One bad angle voids both: the second sentence has a good latitude, yet it must read 0 as well.
  // In the last one the degrees look fine, but 89 degrees and 99 minutes are 90.65 degrees.
  for (const char* sentence : {"$GNGGA,010203.00,9000.0001,N,12030.5,E,1,12,0.8,10.5,M,-3.2,M,,",
                               "$GNGGA,010203.00,3029.1234,N,1e300,E,1,12,0.8,10.5,M,-3.2,M,,",
                               "$GNGGA,010203.00,3029.1234,N,18000.5,W,1,12,0.8,10.5,M,-3.2,M,,",
                               "$GNRMC,123519,A,1e105,N,01131.000,W,022.4,084.4,230394,,",
                               "$GNRMC,123519,A,8999.000,N,01131.000,W,022.4,084.4,230394,,"}) {
    NmeaSolution s;
    s.latitude = 1;
    ParseNmeaPosition(s, WithChecksum(sentence), nullptr);
    EXPECT_EQ(s.latitude, 0) << sentence;
    EXPECT_EQ(s.longitude, 0) << sentence;
  }
  // The limits themselves are still positions. South and west turn the sign, and the value stays
  // in ddmm form: 9000.0,S becomes -9000.
  NmeaSolution edge;
  ParseNmeaPosition(
      edge, WithChecksum("$GNGGA,010203.00,9000.0,S,18000.0,W,1,12,0.8,10.5,M,-3.2,M,,"), nullptr);
  EXPECT_EQ(edge.latitude, -9000);
  EXPECT_EQ(edge.longitude, -18000);
}

// One solution is passed through the whole test, so each check also shows what an earlier sentence
// left in it.
TEST(NmeaPosition, VtgUnitCheckKeepsTheOldValues) {
  NmeaSolution s;
  EXPECT_EQ(ParseNmeaPosition(s, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48", nullptr), NmeaVtg);
  EXPECT_DOUBLE_EQ(s.speed, 10.2);
  EXPECT_DOUBLE_EQ(s.course, 54.7);
  // The speed 20.0 stands in its usual field, but the unit letters are blank. The sentence is
  // rejected and the 10.2 from before stays.
  EXPECT_EQ(ParseNmeaPosition(s, "$GPVTG,100.0,,,,,,20.0,*48", nullptr), NmeaVtgRejected);
  EXPECT_DOUBLE_EQ(s.speed, 10.2);
  EXPECT_EQ(ParseNmeaPosition(s, "$GNRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,,*6A",
                              nullptr),
            NmeaRmc);
  EXPECT_DOUBLE_EQ(s.longitude, -1131.0);
  EXPECT_DOUBLE_EQ(s.speed, 22.4 * 1.852);  // knots as km/h
  EXPECT_EQ(s.date, 230394);
  EXPECT_EQ(ParseNmeaPosition(s, "$GPGSA,A,3*00", nullptr), NmeaOther);
}

TEST(NmeaGsv, TalkersSelectTheirTables) {
  struct Case {
    std::vector<std::string> sentences;
    int system;
    std::vector<int> numbers;
    int result;
  };
  // Raw numbers are moved into a range per system: GLONASS 5 becomes 69, Galileo 11 becomes 261
  // and BeiDou 7 becomes 167, while 70 and 161 are in range already and stay. In the GPS case 195
  // goes to the QZSS table as 503 and leaves a 0 in the first GPS slot.
  std::vector<Case> cases = {
      {{"$GLGSV,1,1,02,70,10,100,30,5,20,200,40"}, SystemGlonass, {70, 69}, GsvCompletedGlonass},
      {{"$GAGSV,1,1,01,11,10,100,30"}, SystemGalileo, {261}, GsvCompletedGalileo},
      {{"$GBGSV,1,1,02,7,10,100,30,12,20,200,40"}, SystemBeidou, {167, 172}, GsvCompletedBeidou},
      {{"$BDGSV,1,1,01,161,10,100,30"}, SystemBeidou, {161}, GsvCompletedBeidou},
      {{"$GPGSV,3,1,09,195,10,100,30,1,2,3,4,2,2,3,4,3,2,3,4",
        "$GPGSV,3,2,09,4,10,100,30,5,2,3,4,6,2,3,4,7,2,3,4", "$GPGSV,3,3,09,8,10,100,30"},
       SystemGps,
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       GsvCompletedGps | GsvCompletedQzss},
  };
  for (auto& c : cases) {
    SatelliteTables tables;
    // Holds the answer to the last sentence, the one that completes the group; in the GPS case it
    // carries the bits of two systems at once.
    int result = 0;
    for (auto& sentence : c.sentences)
      result = HandleGsvSentence(tables, WithChecksum(sentence), nullptr, 5);
    EXPECT_EQ(result, c.result) << c.sentences[0];
    EXPECT_EQ(Numbers(tables.tables[c.system]), c.numbers) << c.sentences[0];
    EXPECT_TRUE(tables.tables[c.system].complete);
    if (c.system == SystemGps) {
      EXPECT_EQ(Numbers(tables.tables[SystemQzss]), std::vector<int>{503});
    }
  }
}

TEST(NmeaGsv, OutOfSequenceIsIgnoredAndAFirstMessageStartsAfresh) {
  SatelliteTables tables;
  // The second message of two without its first is dropped and does not even create a page.
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,2,2,05,4,10,100,30*00", nullptr, 0), 0);
  EXPECT_TRUE(tables.tables[SystemGps].pages.empty());
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,3,1,05,1,1,1,1,70,1,1,1*00", nullptr, 0), 0);
  // Message 3 after message 1 leaves a gap, so the group does not complete although its last
  // message came.
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,3,3,05,5,1,1,1*00", nullptr, 0), 0);
  EXPECT_EQ(HandleGsvSentence(tables, "$GPRMC,1*00", nullptr, 0), GsvNotGsv);
  // The group that lost its second message does not hold up the next one.
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,2,1,05,9,1,1,1,70,1,1,1*00", nullptr, 0), 0);
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,2,2,05,2,1,1,1*00", nullptr, 0), GsvCompletedGps);
  // Satellite 70 is no GPS number, so its slot reads 0. The group announced 5 satellites but
  // listed three, and it still completes: the message count decides, not the number in view.
  EXPECT_EQ(Numbers(tables.tables[SystemGps]), (std::vector<int>{9, 0, 2}));
}

// As the data thread takes them: a GGA or VTG ends the epoch's signal groups.
std::map<int, int> CompletedGroups(const std::string& fixture, SatelliteTables& tables,
                                   std::vector<std::vector<int>>* gpsNumbers = nullptr) {
  // Binary mode, since a fixture may carry another protocol's bytes between the sentences.
  std::ifstream in(ZELMOR_FIXTURES "/stationdesk/" + fixture, std::ios::binary);
  EXPECT_TRUE(in) << fixture;
  std::map<int, int> completed;
  NmeaSolution solution;
  // Counts each completion bit, as one result can hold several. The GPS numbers are copied at
  // once, because later sentences refill the same table.
  auto note = [&](int result) {
    for (int bit : {GsvCompletedGps, GsvCompletedGlonass, GsvCompletedBeidou, GsvCompletedGalileo,
                    GsvCompletedQzss})
      if (result & bit) ++completed[bit];
    if (gpsNumbers && (result & GsvCompletedGps))
      gpsNumbers->push_back(Numbers(tables.tables[SystemGps]));
  };
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines behind binary bytes of another protocol start at their '$'.
    if (size_t dollar = line.rfind('$'); dollar != std::string::npos) line.erase(0, dollar);
    // Drops damaged lines and what is left of binary messages, which neither parser would notice
    // by itself.
    if (!CheckNmeaChecksum(line)) continue;
    // The solution itself is not used here; the kind decides whether the line closes the waiting
    // groups or goes to the GSV parser.
    int kind = ParseNmeaPosition(solution, line, nullptr);
    if (kind == NmeaGga || kind == NmeaVtg)
      note(CloseGsvEpochs(tables));
    else
      note(HandleGsvSentence(tables, line, nullptr, 0) & ~GsvNotGsv);
  }
  // Nothing closes the tables at the end of the recording, so a group still waiting for its next
  // sentence is not counted.
  return completed;
}

// A receiver that lists SBAS inside its GPS groups: the last message of each group begins with
// SBAS satellite 51, which belongs to no system, yet the message is the GPS group's.
TEST(NmeaGsv, RealGpsGroupsEndingWithAnSbasSatelliteComplete) {
  SatelliteTables tables;
  std::vector<std::vector<int>> gps;
  std::map<int, int> completed =
      CompletedGroups("raspberry-coffee_ublox-m8_sbas-in-gpgsv.nmea", tables, &gps);
  EXPECT_EQ(completed[GsvCompletedGps], 3);
  EXPECT_EQ(completed[GsvCompletedGlonass], 3);
  // Fatal if it fails, because back() on an empty list is undefined.
  ASSERT_EQ(gps.size(), 3u);
  // Eleven GPS satellites and two slots at 0 for listed satellites outside GPS.
  EXPECT_EQ(gps.back(), (std::vector<int>{3, 4, 5, 7, 8, 9, 14, 16, 27, 28, 30, 0, 0}));
}

// QZSS's own talker (NMEA 4.11), as a real receiver sends it between UBX messages.
TEST(NmeaGsv, RealQzssTalkerFillsTheQzssTable) {
  SatelliteTables tables;
  std::map<int, int> completed = CompletedGroups("qzsl6tool_zedf9p_chance_cmr.ubx", tables);
  EXPECT_EQ(completed[GsvCompletedQzss], 1);
  EXPECT_EQ(completed[GsvCompletedGps], 1);
  const SatelliteTable& qzss = tables.tables[SystemQzss];
  ASSERT_FALSE(qzss.pages.empty());
  // Keyed by number, so the order in which the receiver lists its satellites does not matter.
  std::map<int, std::pair<double, double>> signals;
  for (int i = 0; i < qzss.pages.front().filled; ++i) {
    const SatelliteEntry& e = qzss.pages.front().entries[static_cast<size_t>(i)];
    signals[e.number] = {e.signal[0], e.signal[1]};
  }
  // J2, J3, J4 and J7 with their L1 and L5 C/N0.
  EXPECT_EQ(signals, (std::map<int, std::pair<double, double>>{
                         {502, {46, 48}}, {503, {40, 42}}, {504, {41, 42}}, {507, {38, 45}}}));
  for (int n : {502, 503, 504, 507}) EXPECT_EQ(SatelliteSystemLetter(n), 'J');
  // The talker's raw 193 is the first QZSS satellite, 501, just as 195 under the GPS talker is
  // 503.
  EXPECT_EQ(AdjustSatelliteNumber("$GQGSV", 193), 501);
}

// A blank field and a 0 must stay apart: satellite 89 has no direction but keeps its signal of 42,
// while satellite 70 really reports 0 and 0.
TEST(NmeaGsv, BlankElevationAndAzimuthAreNone) {
  SatelliteTables tables;
  HandleGsvSentence(tables, "$GLGSV,1,1,02,89,,,42,70,0,0,30*00", nullptr, 0);
  const auto& entries = tables.tables[SystemGlonass].pages.front().entries;
  EXPECT_FALSE(entries[0].elevation.has_value());
  EXPECT_FALSE(entries[0].azimuth.has_value());
  EXPECT_EQ(entries[0].signal[0], 42);
  EXPECT_EQ(entries[1].elevation, 0.0);
  EXPECT_EQ(entries[1].azimuth, 0.0);
}

TEST(NmeaGsv, TrailingSignalIdIsNoSatellite) {
  SatelliteTables tables;
  // Behind the count in view come two satellites of four fields and one field more, the signal id.
  // A group of another signal may follow, so the result is 0 although this is message 1 of 1.
  EXPECT_EQ(HandleGsvSentence(tables, "$GPGSV,1,1,02,26,04,276,,27,15,218,31,1*69", nullptr, 0), 0);
  // A sentence of another kind ends the waiting group, so GsvNotGsv can come together with a
  // completion bit.
  EXPECT_EQ(HandleGsvSentence(tables, "$GNGLL,1*00", nullptr, 0), GsvNotGsv | GsvCompletedGps);
  EXPECT_EQ(Numbers(tables.tables[SystemGps]), (std::vector<int>{26, 27}));
}

// The demo's first epoch: two signal groups per system, told apart by the signal id.
TEST(NmeaGsv, SignalGroupsOfOneEpochFillOneTableSlotBySlot) {
  SatelliteTables tables;
  const char* gps[] = {"$GPGSV,3,1,12,05,06,110,19,10,24,284,34,13,37,124,29,15,63,083,11,1*60",
                       "$GPGSV,3,2,12,16,11,248,10,20,52,273,34,21,79,231,30,24,07,045,,1*64",
                       "$GPGSV,3,3,12,26,04,276,,27,15,218,31,29,24,004,13,30,00,159,,1*69",
                       "$GPGSV,3,1,12,05,06,110,,10,24,284,,13,37,124,,15,63,083,,6*63",
                       "$GPGSV,3,2,12,16,11,248,,20,52,273,,21,79,231,,24,07,045,,6*66",
                       "$GPGSV,3,3,12,26,04,276,,27,15,218,29,29,24,004,,30,00,159,,6*65"};
  // Even the last message of the second signal's group completes nothing, since a third signal
  // could still follow.
  for (const char* sentence : gps) EXPECT_EQ(HandleGsvSentence(tables, sentence, nullptr, 0), 0);
  // The next system's group ends the GPS epoch.
  EXPECT_EQ(
      HandleGsvSentence(tables, "$GLGSV,3,1,10,65,53,144,,66,58,305,32,67,06,313,,72,09,137,,1*7A",
                        nullptr, 0),
      GsvCompletedGps);
  const SatelliteTable& table = tables.tables[SystemGps];
  EXPECT_TRUE(table.complete);
  EXPECT_EQ(table.signals, 2);
  // Each satellite is listed under both signals but takes one slot, so there are 12 numbers and
  // not 24.
  EXPECT_EQ(Numbers(table), (std::vector<int>{5, 10, 13, 15, 16, 20, 21, 24, 26, 27, 29, 30}));
  std::map<int, std::pair<double, double>> slots;
  for (const SatelliteEntry& e : table.pages.front().entries)
    slots[e.number] = {e.signal[0], e.signal[1]};
  // Slot 0 comes from signal id 1 and slot 1 from id 6. A blank value reads 0, as for satellite 10
  // under id 6.
  EXPECT_EQ(slots[10], std::make_pair(34.0, 0.0));
  EXPECT_EQ(slots[27], std::make_pair(31.0, 29.0));
  EXPECT_EQ(slots[5].first, 19.0);
  // The same signal again starts the next epoch: the finished one is announced first.
  SatelliteTables again;
  HandleGsvSentence(again, "$GPGSV,1,1,01,05,06,110,19,1*00", nullptr, 0);
  HandleGsvSentence(again, "$GPGSV,1,1,01,05,06,110,17,6*00", nullptr, 0);
  EXPECT_EQ(HandleGsvSentence(again, "$GPGSV,1,1,01,05,06,110,20,1*00", nullptr, 0),
            GsvCompletedGps);
  // The sentence with 20 has been taken, yet the table still shows the finished epoch with its 17.
  // The new epoch gets there when it is closed in turn.
  EXPECT_EQ(again.tables[SystemGps].pages.front().entries.front().signal[1], 17.0);
  // A GGA between epochs ends them too.
  EXPECT_EQ(CloseGsvEpochs(again), GsvCompletedGps);
  EXPECT_EQ(again.tables[SystemGps].pages.front().entries.front().signal[0], 20.0);
  // Nothing is waiting any more, so a second close announces nothing.
  EXPECT_EQ(CloseGsvEpochs(again), 0);
}

TEST(NmeaGsv, BeidouNumberedFrom201IsBeidou1To63) {
  struct Case {
    const char* talker;
    int number;
    int expected;
  };
  // Numbers from 201 to 263 are lowered by 40 under BeiDou's own talkers and under GN and GP
  // alike. 264 is past the end and stays as it is.
  for (Case c : {Case{"$GBGSV", 201, 161}, Case{"$GBGSV", 263, 223}, Case{"$BDGSV", 205, 165},
                 Case{"$GNGSV", 201, 161}, Case{"$GPGSV", 263, 223}, Case{"$GPGSV", 195, 503},
                 Case{"$GBGSV", 7, 167}, Case{"$GBGSV", 264, 264}}) {
    EXPECT_EQ(AdjustSatelliteNumber(c.talker, c.number), c.expected) << c.talker << c.number;
  }
  // The letter is looked up from the adjusted number: 223 is the last of BeiDou, 224 belongs to no
  // system and 250 is Galileo's.
  EXPECT_EQ(SatelliteSystemLetter(223), 'B');
  EXPECT_EQ(SatelliteSystemLetter(224), 0);
  EXPECT_EQ(SatelliteSystemLetter(250), 'E');
}

// A real recording of a receiver that numbers BeiDou from 201.
TEST(NmeaGsv, RealBeidouRecordingFillsTheBeidouTable) {
  std::ifstream in(ZELMOR_FIXTURES "/stationdesk/gpsd_beidou-gb.log");
  ASSERT_TRUE(in);
  SatelliteTables tables;
  int completed = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!CheckNmeaChecksum(line)) continue;
    // The table is read right after the call that completed it, before another sentence can change
    // it.
    if (!(HandleGsvSentence(tables, line, nullptr, 0) & GsvCompletedBeidou)) continue;
    ++completed;
    std::vector<int> numbers = Numbers(tables.tables[SystemBeidou]);
    EXPECT_GE(numbers.size(), 5u);
    for (int n : numbers) EXPECT_EQ(SatelliteSystemLetter(n), 'B') << n;
  }
  EXPECT_EQ(completed, 5);
}

TEST(NmeaGsv, HugeInViewCountIsClamped) {
  SatelliteTables tables;
  // Sizing the entries by the announced count would ask for a billion of them. The two satellites
  // that are really listed must still arrive.
  HandleGsvSentence(tables, "$GPGSV,1,1,999999999,1,1,1,1,2,2,2,2*00", nullptr, 0);
  EXPECT_LE(tables.tables[SystemGps].pages.front().entries.size(), 99u);
  EXPECT_EQ(Numbers(tables.tables[SystemGps]), (std::vector<int>{1, 2}));
}

TEST(NmeaGsv, QzssTableHoldsAtMost32) {
  SatelliteTables tables;
  // Ten messages of four make 40 entries, all for the same satellite, and repeats are not merged.
  // The QZSS table stops at its limit, while the GPS table keeps a 0 slot for each of the 40.
  for (int message = 1; message <= 10; ++message) {
    std::string sentence = "$GPGSV,10," + std::to_string(message) + ",40";
    for (int i = 0; i < 4; ++i) sentence += ",193,1,1,1";
    HandleGsvSentence(tables, sentence + "*00", nullptr, 0);
  }
  EXPECT_EQ(Numbers(tables.tables[SystemQzss]).size(), kQzssTableEntries);
  EXPECT_EQ(Numbers(tables.tables[SystemGps]), std::vector<int>(40, 0));
}

// Every GSV group of a real multi-constellation recording completes into its system's table.
TEST(NmeaGsv, RealRecordingCompletesEveryGroup) {
  std::ifstream in(ZELMOR_FIXTURES "/stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  ASSERT_TRUE(in);
  SatelliteTables tables;
  NmeaSolution solution;
  std::map<int, int> completed;
  std::map<std::string, int> lastMessages;
  std::map<int, int> expected;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!CheckNmeaChecksum(line)) continue;
    int kind = ParseNmeaPosition(solution, line, nullptr);
    // Unlike in CompletedGroups, these sentences do not close the epoch here; the sentences behind
    // them have to.
    if (kind == NmeaGga || kind == NmeaVtg) continue;
    // In "$GPGSV,3,3,..." character 7 is the number of messages and character 9 is this message's
    // own, so equal digits mark the last message of a group. This holds while both have one digit.
    if (line.substr(3, 3) == "GSV" && line.substr(7, 1) == line.substr(9, 1)) {
      std::string talker = line.substr(1, 2);
      int system = talker == "GP" ? 1 : talker == "GL" ? 2 : talker == "GB" ? 4 : 16;
      ++expected[system];
    }
    int result = HandleGsvSentence(tables, line, nullptr, 0);
    // Skips a line that is no GSV and ended nothing. If it ended a group, a completion bit is set
    // as well and the line is counted.
    if (result == GsvNotGsv) continue;
    for (int bit : {1, 2, 4, 16}) {
      if (result & bit) ++completed[bit];
    }
  }
  // Two signal groups per system and epoch complete one table.
  for (int bit : {1, 2, 4, 16}) EXPECT_EQ(completed[bit] * 2, expected[bit]) << bit;
  EXPECT_EQ(completed[1], 29);
}
