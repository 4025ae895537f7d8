#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "epochfit/CPowerRinex.h"
#include "obsmill/ObsTypes.h"
#include "obsmill/RinexObsWriter.h"
#include "obsmill/RinexOptions.h"
#include "obsmill/SatelliteNumbers.h"

namespace {

// One epoch as Epochfit reads it back.
struct ReadBack {
  int result;
  int markNumber;  // of an event mark
  int week;
  double seconds;
  int satellites;
};

std::vector<ReadBack> ReadAllEpochs(std::istream& file) {
  CPowerRinex reader;
  RinexObsHeader header;
  EXPECT_EQ(reader.ReadHeader(file, header), 1);
  std::vector<ReadBack> epochs;
  RinexObsEpoch epoch;
  int markNumber = 0;
  while (int result = reader.ReadEpoch(file, header, epoch, markNumber))
    epochs.push_back({result, markNumber, epoch.gpsWeek, epoch.gpsSeconds, epoch.satellites});
  return epochs;
}

// Obsmill's own observation writer, with its GLONASS records shorter than the 12 types its
// version 2 header lists: Epochfit must read back every mark with its number and time, and
// every epoch with the satellites written in it (version 2 has no BeiDou).
TEST(ObsmillRoundTrip, MarksComeBackFromBothVersions) {
  for (double version : {2.10, 3.02}) {
    SCOPED_TRACE(version);
    RinexOptions options = InitRinexOptions();
    options.version = version;
    options.sourceFormat = SourceFormat::kMirel;
    std::stringstream file;
    RinexObsWriter writer(options, 0.0);
    writer.AttachMain(file);
    std::vector<int> told;
    writer.SetEpochListener([&told](int n) { told.push_back(n); });
    const int week = 2000;
    std::vector<double> markTimes;
    for (int second = 0; second < 6; ++second) {
      ObsEpoch epoch;
      epoch.Clear();
      epoch.week = week;
      epoch.time = 345600.0 + second;
      const int satellites[] = {
          SystemPrnToSatellite(kSysGps, 3),     SystemPrnToSatellite(kSysGlonass, 4),
          SystemPrnToSatellite(kSysGps, 7),     SystemPrnToSatellite(kSysGlonass, 9),
          SystemPrnToSatellite(kSysBds, 11),    SystemPrnToSatellite(kSysGalileo, 12),
          SystemPrnToSatellite(kSysGlonass, 15)};
      for (int satellite : satellites) {
        const int index = FindOrAddSatellite(epoch, satellite, epoch.time);
        ASSERT_GE(index, 0);
        for (int slot = 0; slot < kSlotCount; ++slot) {
          epoch.records[index].pseudorange[slot] = 2.1e7 + 1000.0 * satellite + slot;
          epoch.records[index].phase[slot] = 1.1e8 + satellite;
          epoch.records[index].doppler[slot] = 100.0f;
          epoch.records[index].strength[slot] = 180.0;
          // Each slot holds its band's first signal; GLONASS has no third band.
          const char* const codes[kSlotCount] = {"1C", "2C", "5Q"};
          int band = 0;
          if (SatelliteToSystem(satellite) != kSysGlonass || slot < 2)
            epoch.records[index].code[slot] =
                static_cast<uint8_t>(ObsCodeFromText(codes[slot], band));
        }
      }
      writer.WriteEpoch(epoch, week);
      if (second == 1 || second == 2 || second == 4) {
        markTimes.push_back(epoch.time + 0.1234567);
        writer.WriteEvent(week, markTimes.back());
      }
    }
    writer.Flush();
    writer.FinishHeaders();

    file.seekg(0);
    const std::vector<ReadBack> epochs = ReadAllEpochs(file);
    std::vector<int> numbers;
    std::vector<double> times;
    std::vector<int> satellites;
    for (const ReadBack& epoch : epochs) {
      if (epoch.result == CPowerRinex::kEventMark) {
        numbers.push_back(epoch.markNumber);
        times.push_back(epoch.seconds);
        EXPECT_EQ(epoch.week, week);
      } else {
        satellites.push_back(epoch.satellites);
      }
    }
    EXPECT_EQ(epochs.size(), 9u);
    EXPECT_EQ(satellites, std::vector<int>(6, version < 3 ? 6 : 7));
    EXPECT_EQ(satellites, told);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(times.size(), markTimes.size());
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_NEAR(times[i], markTimes[i], 1e-7);
    }
  }
}

// A chosen interval over a recording of one epoch a second: the file starts again at the first
// epoch on the interval once the writer has seen enough gaps, and the run counts only the epochs
// the file keeps, each with the satellites read back.
TEST(ObsmillRoundTrip, ChosenIntervalCountsTheEpochsTheFileKeeps) {
  RinexOptions options = InitRinexOptions();
  options.version = 3.02;
  options.sourceFormat = SourceFormat::kMirel;
  std::stringstream file;
  RinexObsWriter writer(options, 30.0);
  writer.AttachMain(file);
  std::vector<int> told;
  writer.SetEpochListener([&told](int n) { told.push_back(n); });
  const int week = 2000;
  // 00:00:05 to 00:01:59 of a day: the epochs at 00:00:30, 00:01:00 and 00:01:30 are kept.
  for (int second = 5; second < 120; ++second) {
    ObsEpoch epoch;
    epoch.Clear();
    epoch.week = week;
    epoch.time = 345600.0 + second;
    for (int prn : {3, 7}) {
      const int index = FindOrAddSatellite(epoch, SystemPrnToSatellite(kSysGps, prn), epoch.time);
      ASSERT_GE(index, 0);
      epoch.records[index].pseudorange[0] = 2.1e7 + prn;
      int band = 0;
      epoch.records[index].code[0] = static_cast<uint8_t>(ObsCodeFromText("1C", band));
    }
    writer.WriteEpoch(epoch, week);
  }
  writer.Flush();
  writer.FinishHeaders();

  file.seekg(0);
  std::vector<double> times;
  std::vector<int> satellites;
  for (const ReadBack& epoch : ReadAllEpochs(file)) {
    times.push_back(epoch.seconds);
    satellites.push_back(epoch.satellites);
  }
  EXPECT_EQ(times, (std::vector<double>{345630.0, 345660.0, 345690.0}));
  EXPECT_EQ(writer.EpochsWritten(), 3);
  EXPECT_EQ(satellites, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(told, satellites);
}

}  // namespace
