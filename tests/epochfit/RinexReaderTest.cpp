/*
 * Checks how CPowerRinex turns RINEX observation text into epochs and marks. The fixture writer
 * assembles small version 2 or 3 files, ReadAll passes them through ReadHeader and then ReadEpoch
 * until that returns 0, and each test compares the ReadOutcome list that comes back. Result 5
 * stands for a mark, 1 for an observation epoch or another event, and week 0 for an entry without
 * an accepted date. Two further tests run the same path over receiver files from the fixture
 * folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "epochfit/CPowerRinex.h"
#include "tests/epochfit/RinexFixtureWriter.h"

namespace {

using fixture::Epoch;

// One successful ReadEpoch call, flattened so that a test can compare it after the reader has
// moved on. The mark number is meaningful only with result 5 and is 0 otherwise.
struct ReadOutcome {
  int result;
  int markNumber;
  int week;
  double seconds;
  int satellites;
};

// Reads the header and every epoch after it with one reader. ReadEpoch is called even when the
// header was refused, so the tests for foreign input also prove that no epoch comes out of such a
// stream.
std::vector<ReadOutcome> ReadAll(std::istream& in, int& headerResult) {
  CPowerRinex reader;
  RinexObsHeader header;
  headerResult = reader.ReadHeader(in, header);
  std::vector<ReadOutcome> outcomes;
  // The same epoch object goes into every call. A reader that left old fields in place would show
  // up as a mark carrying the satellite count or the date of the entry before it.
  RinexObsEpoch epoch;
  int markNumber = 0;
  // The bound keeps a reader that never reports the end from hanging the test; the size checks in
  // the tests then fail instead.
  for (int guard = 0; guard < 10000; ++guard) {
    const int result = reader.ReadEpoch(in, header, epoch, markNumber);
    if (result == 0) {
      break;
    }
    // markNumber lives across calls, so an entry that is not a mark could still see the number of
    // an earlier one; it is stored as 0 there.
    outcomes.push_back(
        {result, result == 5 ? markNumber : 0, epoch.gpsWeek, epoch.gpsSeconds, epoch.satellites});
  }
  return outcomes;
}

std::vector<ReadOutcome> ReadAll(const std::string& text) {
  std::istringstream in(text);
  int headerResult = 0;
  return ReadAll(in, headerResult);
}

// Keeps the marks in file order, so that tests can index them without counting the observation
// epochs between them.
std::vector<ReadOutcome> MarksOf(const std::vector<ReadOutcome>& outcomes) {
  std::vector<ReadOutcome> marks;
  for (const ReadOutcome& o : outcomes) {
    if (o.result == 5) {
      marks.push_back(o);
    }
  }
  return marks;
}

// Builds consecutive satellite ids with two-digit numbers: "G" and 20 give G01 to G20.
std::vector<std::string> Satellites(const std::string& system, int count) {
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) {
    ids.push_back(fixture::Format("%s%02d", system.c_str(), i));
  }
  return ids;
}

// 2017-06-12 is a Monday, one day into GPS week 1953, so the seconds of the week are 86400 + 3 *
// 3600 + 15 * 60 + 22.1234567 = 98122.1234567. The seven decimals are all that an epoch line can
// carry.
const Epoch kMarkTime{2017, 6, 12, 3, 15, 22.1234567};

TEST(RinexReader, Version2EventEpochGivesMarkAndGpsTime) {
  const std::string text = fixture::V2Header(8) + fixture::V2EventEpoch(kMarkTime, 3);
  const std::vector<ReadOutcome> outcomes = ReadAll(text);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 5);
  EXPECT_EQ(outcomes[0].markNumber, 3);
  EXPECT_EQ(outcomes[0].week, 1953);
  // The tolerance is far below the last decimal of the file, 1e-7, yet above the spacing of
  // doubles near 98122, about 1.5e-11.
  EXPECT_NEAR(outcomes[0].seconds, 98122.1234567, 1e-9);
}

// The header lists 12 types but GLONASS satellites carry two record lines, the others three
// (as a receiver-log conversion writes them); counting lines would swallow the marks.
TEST(RinexReader, Version2MarksSurviveRecordsOfUnexpectedLength) {
  std::vector<std::string> satellites = {"G01", "R02", "G03", "R04", "G05", "R06", "C07"};
  // Record lines per satellite, parallel to the ids above: the R entries get 2 and the others 3.
  std::vector<int> lines = {3, 2, 3, 2, 3, 2, 3};
  std::string text = fixture::V2Header(12);
  for (int s = 0; s < 4; ++s) {
    text += fixture::V2ObsEpoch({2017, 6, 12, 3, 15, 20.0 + s}, satellites, lines);
    // Marks follow the second and third epochs: s = 1 gives second 21.5 with number 11, s = 2
    // gives 22.5 with number 12. Four epochs and two marks make the six outcomes expected below.
    if (s == 1 || s == 2) {
      text += fixture::V2EventEpoch({2017, 6, 12, 3, 15, 21.5 + s - 1}, 10 + s);
    }
  }
  const std::vector<ReadOutcome> outcomes = ReadAll(text);
  EXPECT_EQ(outcomes.size(), 6u);
  const std::vector<ReadOutcome> marks = MarksOf(outcomes);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].markNumber, 11);
  EXPECT_EQ(marks[1].markNumber, 12);
  EXPECT_NEAR(marks[1].seconds, 98100.0 + 22.5, 1e-9);
}

// A version 2 epoch line names 12 satellites, so 40 of them need three continuation lines after
// the first, the last holding only four. The marks placed behind these epochs are found only if
// the reader gets past the continuation lines correctly.
TEST(RinexReader, Version2EpochsWithMoreThan36SatellitesAndOtherEvents) {
  std::vector<std::string> satellites = Satellites("G", 20);
  for (const std::string& id : Satellites("R", 10)) satellites.push_back(id);
  for (const std::string& id : Satellites("E", 10)) satellites.push_back(id);
  const std::vector<int> lines(satellites.size(), 2);
  std::string text = fixture::V2Header(7);
  text +=
      fixture::V2SpecialEvent(3, {fixture::HeaderLine("NEW SITE", "MARKER NAME"),
                                  fixture::HeaderLine("  0.0  0.0  0.0", "APPROX POSITION XYZ")});
  text += fixture::V2ObsEpoch({2017, 6, 12, 3, 0, 0.0}, satellites, lines);
  text += fixture::V2EventEpoch({2017, 6, 12, 3, 0, 0.25}, 1);
  // The comment record inside this event is shaped like an epoch line. It has to be skipped as one
  // of the event's own records, or a seventh outcome would appear.
  text += fixture::V2SpecialEvent(
      4, {fixture::HeaderLine(" 17 06 12 03 00  1.0000000  0  1", "COMMENT")});
  text += fixture::V2ObsEpoch({2017, 6, 12, 3, 0, 1.0}, satellites, lines, 1);
  text += fixture::V2EventEpoch({2017, 6, 12, 3, 0, 1.75}, 2);
  const std::vector<ReadOutcome> outcomes = ReadAll(text);
  ASSERT_EQ(outcomes.size(), 6u);
  const int expected[] = {1, 1, 5, 1, 1, 5};
  // An event's count is that of its special records, not of satellites.
  const int satellitesListed[] = {0, 40, 0, 0, 40, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(outcomes[i].result, expected[i]) << i;
    EXPECT_EQ(outcomes[i].satellites, satellitesListed[i]) << i;
  }
  EXPECT_EQ(outcomes[0].week, 0);  // the undated special event
  EXPECT_EQ(outcomes[5].markNumber, 2);
}

TEST(RinexReader, Version3MarksBetweenLongObservationLines) {
  const std::vector<std::string> satellites = Satellites("G", 14);
  std::string text = fixture::V3Header();
  // Twenty observations per satellite make the version 3 lines long; the marks have to be found
  // right after them.
  text += fixture::V3ObsEpoch({2017, 6, 12, 3, 15, 20.0}, satellites, 20);
  text += fixture::V3EventEpoch(kMarkTime, 3);
  text += fixture::V3ObsEpoch({2017, 6, 12, 3, 15, 23.0}, satellites, 20);
  text += fixture::V3EventEpoch({2017, 6, 12, 3, 15, 23.5}, 4);
  const std::vector<ReadOutcome> outcomes = ReadAll(text);
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[1].result, 5);
  EXPECT_EQ(outcomes[1].markNumber, 3);
  EXPECT_EQ(outcomes[1].week, 1953);
  EXPECT_NEAR(outcomes[1].seconds, 98122.1234567, 1e-9);
  EXPECT_EQ(outcomes[3].markNumber, 4);
  EXPECT_NEAR(outcomes[2].seconds, 98123.0, 1e-9);
  EXPECT_EQ(outcomes[0].satellites, 14);
  // The mark sits between two epochs of 14 satellites, so 0 here shows that the count does not
  // carry over from the epoch read before.
  EXPECT_EQ(outcomes[1].satellites, 0);
  EXPECT_EQ(outcomes[2].satellites, 14);
}

TEST(RinexReader, YearsAndHeaderCorners) {
  // A two-digit year 79 is 2079; 80 is 1980, which is refused (week 0).
  std::string text = fixture::V2Header(8) + fixture::V2EventEpoch({2079, 1, 1, 0, 0, 0.0}, 1) +
                     fixture::V2EventEpoch({1980, 1, 6, 0, 0, 0.0}, 2);
  std::vector<ReadOutcome> outcomes = ReadAll(text);
  ASSERT_EQ(outcomes.size(), 2u);
  // 2079 lies 99 years after the start of GPS time, roughly week 5165; read as 1979 it would fall
  // before week 0.
  EXPECT_GT(outcomes[0].week, 5000);
  // The refused date costs the mark only its time: it is still returned as a mark.
  EXPECT_EQ(outcomes[1].result, 5);
  EXPECT_EQ(outcomes[1].week, 0);

  // "END OF HEAD" inside a comment does not end the header.
  std::istringstream commented(
      fixture::HeaderLine("     2.10           OBSERVATION DATA", "RINEX VERSION / TYPE") +
      fixture::HeaderLine("the END OF HEADER follows", "COMMENT") +
      fixture::HeaderLine("     1.000", "INTERVAL") + fixture::HeaderLine("", "END OF HEADER"));
  CPowerRinex reader;
  RinexObsHeader header;
  ASSERT_EQ(reader.ReadHeader(commented, header), 1);
  // The interval line comes after the comment, so this value is read only if the comment did not
  // end the header.
  EXPECT_EQ(header.interval, 1.0);
  EXPECT_EQ(header.version, '2');
}

// A time that no calendar has leaves its mark undated (week 0), in either version; the marks
// around it keep their own dates and nothing rolls over into the next day or month.
TEST(RinexReader, EpochTimesNoCalendarHasAreNoDate) {
  // Each entry breaks one field: day 30 and day 29 of a February without a leap day, day 31 of
  // April, month 13, hour 25, minute 61, and seconds above and below their range.
  const Epoch impossible[] = {{2023, 2, 30, 12, 0, 0.0}, {2023, 2, 29, 12, 0, 0.0},
                              {2023, 4, 31, 12, 0, 0.0}, {2023, 13, 1, 12, 0, 0.0},
                              {2023, 3, 1, 25, 0, 0.0},  {2023, 3, 1, 12, 61, 0.0},
                              {2023, 3, 1, 12, 0, 75.0}, {2023, 3, 1, 12, 0, -5.0}};
  // Valid marks on both sides of the impossible one show that reading goes on after it. Their
  // weeks are 2251 and 2303.
  const Epoch before{2023, 2, 28, 12, 0, 0.0};
  const Epoch after{2024, 2, 29, 12, 0, 0.0};  // a leap day is a date
  for (const Epoch& t : impossible) {
    // Names the failing time in the test output, since all cases share the same assertions.
    SCOPED_TRACE(
        fixture::Format("%d-%d-%d %d:%d:%g", t.year, t.month, t.day, t.hour, t.minute, t.seconds));
    std::vector<std::string> files = {fixture::V3Header() + fixture::V3EventEpoch(before, 1) +
                                      fixture::V3EventEpoch(t, 2) +
                                      fixture::V3EventEpoch(after, 3)};
    // Version 2's columns hold no negative seconds.
    if (t.seconds >= 0) {
      files.push_back(fixture::V2Header(8) + fixture::V2EventEpoch(before, 1) +
                      fixture::V2EventEpoch(t, 2) + fixture::V2EventEpoch(after, 3));
    }
    for (const std::string& text : files) {
      const std::vector<ReadOutcome> marks = MarksOf(ReadAll(text));
      ASSERT_EQ(marks.size(), 3u);
      EXPECT_EQ(marks[0].week, 2251);
      EXPECT_EQ(marks[1].markNumber, 2);
      // Normalising the time would not give 0: February 30 would become March 2, which is still in
      // week 2251.
      EXPECT_EQ(marks[1].week, 0);
      EXPECT_EQ(marks[1].seconds, 0.0);
      EXPECT_EQ(marks[2].week, 2303);
    }
  }
}

TEST(RinexReader, NotRinexAndOtherVersionsGiveNoEpochs) {
  int headerResult = 0;
  // A line of NMEA text has no RINEX header, so the header result is 0.
  std::istringstream gga(
      "$GPGGA,053232.438,3114.8789,N,12135.2442,E,1,06,1.2,153.8,M,8.3,M,,0000*6A\n");
  EXPECT_TRUE(ReadAll(gga, headerResult).empty());
  EXPECT_EQ(headerResult, 0);

  // A version 4 header reads successfully, but the epochs behind it are not interpreted, even
  // though this one is written in the version 3 layout.
  std::istringstream version4(
      fixture::HeaderLine("     4.00           OBSERVATION DATA", "RINEX VERSION / TYPE") +
      fixture::HeaderLine("", "END OF HEADER") + fixture::V3EventEpoch(kMarkTime, 1));
  EXPECT_TRUE(ReadAll(version4, headerResult).empty());
  EXPECT_EQ(headerResult, 1);
}

TEST(RinexReader, RealVersion2FileWithStartMovingAndNewSiteEvents) {
  std::ifstream in(std::string(ZELMOR_FIXTURES) + "/phototagger/georinex_14601736.18o");
  ASSERT_TRUE(in.is_open());
  CPowerRinex reader;
  RinexObsHeader header;
  ASSERT_EQ(reader.ReadHeader(in, header), 1);
  EXPECT_EQ(header.obsTypes[0].count, 7);
  EXPECT_EQ(header.obsTypes[0].types[6], "P2");
  EXPECT_EQ(header.interval, 15.0);
  EXPECT_NEAR(header.approxX, -4647137.5830, 1e-9);
  EXPECT_EQ(header.receiverType.substr(0, 7), "Unknown");
  // The header read above used its own reader and moved the stream. Clearing the state and
  // rewinding lets ReadAll start with the header again.
  in.clear();
  in.seekg(0);
  int headerResult = 0;
  const std::vector<ReadOutcome> outcomes = ReadAll(in, headerResult);
  std::vector<double> dated;
  std::vector<int> satellites;
  for (const ReadOutcome& o : outcomes) {
    EXPECT_EQ(o.result, 1);
    // The start-moving and new-site events may carry no date. They count as result 1 but are left
    // out of the comparison of times.
    if (o.week != 0) {
      EXPECT_EQ(o.week, 2006);
      dated.push_back(o.seconds);
      satellites.push_back(o.satellites);
    }
  }
  // 2018-06-22 06:17:30, 06:17:45 and 06:18:00, GPS time.
  EXPECT_EQ(dated, (std::vector<double>{454650.0, 454665.0, 454680.0}));
  EXPECT_EQ(satellites, (std::vector<int>{12, 13, 13}));
}

TEST(RinexReader, RealVersion3File) {
  std::ifstream in(std::string(ZELMOR_FIXTURES) + "/epochfit/navrinex_DUTH0630.22O");
  ASSERT_TRUE(in.is_open());
  int headerResult = 0;
  const std::vector<ReadOutcome> outcomes = ReadAll(in, headerResult);
  EXPECT_EQ(headerResult, 1);
  ASSERT_EQ(outcomes.size(), 3u);
  for (const ReadOutcome& o : outcomes) {
    EXPECT_EQ(o.result, 1);
    EXPECT_GT(o.week, 2100);
  }
  // Later epochs must not repeat the time of the first.
  EXPECT_GT(outcomes[1].seconds, outcomes[0].seconds);
  EXPECT_EQ(outcomes[0].satellites, 18);
  EXPECT_EQ(outcomes[2].satellites, 17);
}

}  // namespace
