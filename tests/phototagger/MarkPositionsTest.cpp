/*
 * Runs the whole processing chain on a real recording with event marks added and checks where and
 * when the marks end up. RunProcessChain leaves its options file, its RINEX files and result.ppk
 * under the working folder. EngineSolution then runs rnx2rtkp again on those same inputs, so it
 * can only be called after the chain has succeeded. The marks read from result.ppk are turned into
 * earth-centred coordinates and compared with that second solution, looked up by GPS second of
 * day.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "phototagger/PpkResults.h"
#include "phototagger/ProcessChain.h"
#include "platform/Process.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/MarkedRecording.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/phototagger/" + name;
}

class NoLabels : public IChainReport {
 public:
  void Label(const std::string&) override {}
};

// Only the last character of the name is upper-cased, so the letter must be passed as a capital:
// 'O' finds both .13o and .13O. The order of the result is whatever the directory gives, and a
// missing folder throws.
std::vector<std::string> FilesEndingIn(const fs::path& folder, char letter) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (!name.empty() && std::toupper(static_cast<unsigned char>(name.back())) == letter)
      files.push_back(name);
  }
  return files;
}

struct Ecef {
  double x = 0, y = 0, z = 0;
};

// The post-processor's own solution, earth-centred and by GPS seconds of day: no leap second
// and none of the chain's code stands between it and the recording.
std::map<long, Ecef> EngineSolution(const fs::path& work) {
  const fs::path temp = work / "workingtemp";
  std::vector<std::string> arguments = {"rnx2rtkp", "-k", (temp / "rnx2rtkp.conf").string(),
                                        "-e",       "-o", (temp / "solution.pos").string()};
  // The order matters: rnx2rtkp takes the first observation file as the rover and the second as
  // the base, so swapping these two loops would solve for the wrong receiver.
  for (const std::string& file : FilesEndingIn(temp / "RINEX/ROVER", 'O'))
    arguments.push_back(file);
  for (const std::string& file : FilesEndingIn(temp / "RINEX/BASE", 'O')) arguments.push_back(file);
  for (char letter : {'N', 'G', 'C'})
    for (const std::string& file : FilesEndingIn(temp / "RINEX/ROVER", letter))
      arguments.push_back(file);
  // This has to be an EXPECT, because the ASSERT macros return without a value and do not compile
  // in a function that returns a map.
  EXPECT_EQ(platform::RunAndCapture(arguments).exitCode, 0);
  std::map<long, Ecef> solution;
  std::ifstream pos(temp / "solution.pos");
  std::string line;
  while (std::getline(pos, line)) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0;
    Ecef p;
    if (line.empty() || line[0] == '%') continue;
    // Six date and time fields and three coordinates make the nine that a solution line must give.
    // The key leaves the date out: 10:00:02 becomes 36002, so a recording longer than a day would
    // overwrite its earlier entries.
    if (std::sscanf(line.c_str(), "%d/%d/%d %d:%d:%lf %lf %lf %lf", &year, &month, &day, &hour,
                    &minute, &seconds, &p.x, &p.y, &p.z) == 9)
      solution[hour * 3600 + minute * 60 + std::lround(seconds)] = p;
  }
  return solution;
}

// A 2013 recording (16 leap seconds) with marks at whole seconds: each mark's position is the
// post-processor's at the mark's own second, and its UTC time is 16 s before its GPS time.
TEST(MarkPositions, MarksOfA2013RecordingSitAtTheirOwnSecond) {
  const std::string rover = ReadFile(Fixture("gavlab_test2_rcvr2.dat"));
  const auto frames = fixture::FrameTimes(rover);
  ASSERT_GT(frames.size(), 100u);
  const uint16_t week = frames[frames.size() / 2].week;
  // Rounded up to a whole second, for example 345600250 ms to 345601 s, because the solution is
  // looked up by whole seconds. The twenty marks then lie 2 s apart, the last one 38 s after the
  // middle frame, and the recording must reach that far for all of them to be inserted.
  const double middle = std::ceil(frames[frames.size() / 2].milliseconds / 1000.0);
  std::vector<double> marks;
  for (int k = 0; k < 20; ++k) marks.push_back(middle + 2.0 * k);

  TempFolder work;
  ChainInputs inputs;
  inputs.workingFolder = work.Path();
  inputs.baseFile = work.Write("base.dat", ReadFile(Fixture("gavlab_test2_rcvr1.dat")));
  inputs.roverFile = work.Write("rover.dat", fixture::WithEventMarks(rover, week, marks));
  NoLabels labels;
  const ChainOutcome chain =
      RunProcessChain(inputs, ChainPrograms::InFolder(ZELMOR_BIN_DIR), RtkOptionTexts{}, labels);
  ASSERT_TRUE(chain.ok) << chain.failure;
  // The -16 used for the expected UTC times below rests on this.
  ASSERT_EQ(LeapSecondsAtGps(week, middle), 16);

  std::ifstream ppk(work / "workingtemp/result.ppk");
  const std::vector<MarkRow> rows = ReadPpkResults(ppk);
  // The loop below indexes the marks by row number, so the counts must agree first.
  ASSERT_EQ(rows.size(), marks.size());
  const std::map<long, Ecef> solution = EngineSolution(work.Path());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(rows[k].hasPosition);
    EXPECT_EQ(rows[k].utcTime, FormatMarkTime(GpsTimeToCalendar(week, -16, marks[k])));
    // Seconds of week become seconds of day: 345602 is four whole days of 86400 s and 2 s, so its
    // key is 2.
    const auto expected = solution.find(std::lround(std::fmod(marks[k], 86400.0)));
    ASSERT_NE(expected, solution.end());
    const double toRadians = M_PI / 180.0;
    Ecef tagged;
    GeodeticToEcef(std::stod(rows[k].latitude) * toRadians,
                   std::stod(rows[k].longitude) * toRadians, std::stod(rows[k].altitude), tagged.x,
                   tagged.y, tagged.z);
    const double gap = std::hypot(tagged.x - expected->second.x, tagged.y - expected->second.y,
                                  tagged.z - expected->second.z);
    // The track's sentences carry 1e-7 minutes and millimetres: a mark 2 s off is millimetres
    // away on this static receiver, a mark at its own second within a millimetre.
    EXPECT_LT(gap, 1e-3);
  }
}

}  // namespace
