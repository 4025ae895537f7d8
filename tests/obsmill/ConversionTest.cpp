// End to end through the obsmill program, on real recordings and on recordings assembled from
// them.

#include "obsmill/ConversionRun.h"
#include "obsmill/SatelliteNumbers.h"
#include "platform/ManualClock.h"
#include "platform/RealClock.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/LogFrameBuilder.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RinexObsTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

// The tests convert recordings and check the files written against a second source: the receiver's
// own ASCII logs, the binary logs unpacked again here, or frames built with known values. The
// fixture gives each test a fresh temporary folder with an output folder in it. Run starts the
// real program as a child process and returns its exit code, while Convert and direct
// ConvertRecording calls stay in this process, where a test can set the clock, watch progress and
// read messages. The helpers at the top turn RINEX and ASCII text into maps keyed by epoch and
// satellite, so both sides of a comparison meet under the same key.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The trailing slash lets the tests append a fixture's file name directly.
const std::string kFixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/";
const std::string kObsmill = std::string(ZELMOR_BIN_DIR) + "/obsmill";

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "out");
    out = (dir / "out").string();
  }

  // Runs obsmill with an argument vector; STXID set to the value or removed.
  int Run(const std::vector<std::string>& args,
          const std::optional<std::string>& stxid = std::nullopt) {
    // The child gets a filtered copy of this process's environment, so the outcome does not depend
    // on the shell that started the tests.
    std::vector<std::string> env;
    // No display either: the command-line mode must never need one.
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      // The equals sign belongs to each prefix: without it, a longer variable name that merely
      // starts with STXID would be removed too.
      if (entry.rfind("STXID=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
          entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
        env.push_back(entry);
    }
    // No value leaves the variable out altogether, while an empty string passes it as set but
    // empty. The tests cover both.
    if (stxid) env.push_back("STXID=" + *stxid);
    // The argument pointers refer to kObsmill and to the strings in args, without copies, so these
    // have to stay unchanged until the spawn.
    std::vector<char*> argv = {const_cast<char*>(kObsmill.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers into env are taken only once it is complete, because a later push_back could move
    // its strings. Both arrays end in a null pointer, as posix_spawn requires.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // A program that cannot be started gives -1, which no exit status equals, so a test expecting
    // failure code 1 does not pass by accident.
    if (posix_spawn(&pid, kObsmill.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
      return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and also gives -1. A crash is thus told apart
    // from an orderly failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Converts a source into out with the dialog's defaults but the station and the version.
  ConversionResult Convert(const std::string& source, const std::string& station,
                           double version = 3.02) {
    // Fields not set here keep the request's own defaults. The leap second carry is new for each
    // call, so one conversion cannot influence the next.
    ConversionRequest request;
    request.sourcePath = source;
    request.saveFolder = out;
    request.stationName = station;
    request.rinexVersion = version;
    LeapSecondCarry leap;
    return ConvertRecording(request, leap, nullptr, clock);
  }

  // The program takes the station name from the source's file name, so the name given to the copy
  // decides the output names. copy_file throws if the target exists, so a test can use a name only
  // once.
  std::string Copy(const std::string& fixture, const std::string& as) {
    const fs::path to = dir / as;
    fs::copy_file(kFixtures + fixture, to);
    return to.string();
  }

  TempFolder temp;
  // This member must stay below temp: members are initialised in the order of declaration, and the
  // path is taken from temp.
  fs::path dir{temp.Path()};
  std::string out;
  // The conversions' clock: Monday 2024-12-16 12:30:00 UTC.
  platform::ManualClock clock{std::chrono::system_clock::from_time_t(1734352200)};
};

// Empty fields in the middle are kept, so indexes stay true: "a,,b" gives three fields. Quotes
// have no special meaning here.
std::vector<std::string> SplitCsv(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

struct AsciiLog {
  std::vector<std::string> header;
  std::vector<std::string> body;
};

// A log is one line of the form #NAME,header;body*checksum. The comma is part of the match, so a
// longer name with the same beginning is not taken.
std::vector<AsciiLog> ReadAsciiLogs(const std::string& path, const std::string& name) {
  std::vector<AsciiLog> logs;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#" + name + ",", 0) != 0) continue;
    const size_t semi = line.find(';');
    const size_t star = line.find('*');
    // Header field 0 is the log's name, because the cut starts just after the hash sign. The body
    // ends before the star and so excludes the checksum.
    logs.push_back(
        {SplitCsv(line.substr(1, semi - 1)), SplitCsv(line.substr(semi + 1, star - semi - 1))});
  }
  return logs;
}

// The observation values of a RINEX 3 file by epoch seconds of day and satellite id.
using SatelliteValues = std::map<std::string, std::string>;
std::map<std::string, SatelliteValues> ReadRinex3Epochs(const std::string& text) {
  std::map<std::string, SatelliteValues> epochs;
  const std::vector<std::string> lines = SplitLines(text);
  size_t i = 0;
  while (i < lines.size() && lines[i].find("END OF HEADER") == std::string::npos) ++i;
  for (++i; i < lines.size(); ++i) {
    if (lines[i][0] != '>') continue;
    // The 16 columns from 13 hold hour, minute and seconds, as in "16 14  3.0000000". The date is
    // left out, so epochs at the same time on two days would share a key.
    const std::string key = lines[i].substr(13, 16);
    const int count = std::atoi(lines[i].substr(32, 3).c_str());
    for (int k = 0; k < count; ++k) {
      const std::string& sat = lines[i + 1 + k];
      epochs[key][sat.substr(0, 3)] = sat.substr(3);
    }
    // Skips the satellite lines just read; the loop's own increment then moves on to the next
    // epoch line.
    i += count;
  }
  return epochs;
}

// An observation has 16 columns: 14 for the value and one each for two flags. A line that ends
// before the field does counts as blank there, so index 1 needs at least 32 characters.
std::string Field(const std::string& data, int index) {
  return data.size() >= static_cast<size_t>(index + 1) * 16 ? data.substr(index * 16, 16)
                                                            : std::string(16, ' ');
}

// Only the 14 value columns are converted. The flag digits follow without a gap and would
// otherwise be read as further decimals. A blank field gives 0.
double Value(const std::string& field) {
  return std::atof(field.substr(0, 14).c_str());
}

// RINEX labels start at column 60, counted from 0. The first match is returned, or an empty string
// if there is none; taking a substring from column 40 of that then throws and fails the test.
std::string HeaderLine(const std::string& text, const std::string& label) {
  for (const std::string& line : SplitLines(text)) {
    if (line.size() > 60 && line.substr(60).rfind(label, 0) == 0) return line;
  }
  return {};
}

TEST_F(Conversion, RealSessionMatchesTheReceiversOwnAsciiLogs) {
  const std::string source = Copy("rcvr1_session.dat", "rcvr1_session.dat");
  ASSERT_EQ(Run({source, out}), 0);
  const std::vector<std::string> expectedNames = {"rcvr1_session.13n", "rcvr1_session.13o",
                                                  "rcvr1_session.13p"};
  EXPECT_EQ(OutputNames(), expectedNames);
  const std::string text = ReadFile(out + "/rcvr1_session.13o");
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(lint.epochs, 545);
  EXPECT_EQ(HeaderLine(text, "MARKER NAME").substr(0, 20), "rcvr1_session       ");

  const auto epochs = ReadRinex3Epochs(text);
  int compared = 0;
  for (const AsciiLog& log : ReadAsciiLogs(kFixtures + "rcvr1_session.ASC", "RANGEA")) {
    // Seconds of the week: 317643 leaves 58443 s of the day, which prints as "16 14  3.0000000",
    // the key form of ReadRinex3Epochs.
    const double sow = std::atof(log.header[6].c_str());
    const double secondsOfDay = std::fmod(sow, 86400.0);
    char key[32];
    std::snprintf(key, sizeof key, "%02d %02d%11.7f", static_cast<int>(secondsOfDay / 3600),
                  static_cast<int>(std::fmod(secondsOfDay, 3600) / 60),
                  std::fmod(secondsOfDay, 60));
    const auto epoch = epochs.find(key);
    ASSERT_NE(epoch, epochs.end()) << key;
    const int count = std::atoi(log.body[0].c_str());
    for (int k = 0; k < count; ++k) {
      // The body starts with the number of observations, followed by ten fields for each. Field 2
      // of the second observation is therefore body[1 + 10 + 2].
      const auto f = [&](int i) { return log.body[1 + k * 10 + i]; };
      const uint32_t status = static_cast<uint32_t>(std::strtoul(f(9).c_str(), nullptr, 16));
      // In the status word bits 16 to 18 give the system and bits 21 to 25 the signal. Bits 10 to
      // 12 are the lock flags used below.
      const int system = status >> 16 & 7;
      const int signal = status >> 21 & 31;
      // Without code lock the observation is passed over and nothing is demanded of the file.
      if (!(status >> 12 & 1)) continue;
      int slot = -1;
      std::string id;
      if (system == 0 && (signal == 0 || signal == 5 || signal == 9)) {
        // A slot is a block of four fields: code, phase, Doppler and strength. Signals 5 and 9
        // both belong to the second block, so its code starts at field 4.
        slot = signal == 0 ? 0 : 1;
        id = "G" + std::string(std::atoi(f(0).c_str()) < 10 ? "0" : "") + f(0);
      } else if (system == 1 && (signal == 0 || signal == 5)) {
        slot = signal == 0 ? 0 : 1;
        char buf[16];
        // The log numbers GLONASS satellites from 38 upwards, so 38 becomes R01.
        std::snprintf(buf, sizeof buf, "R%02d", std::atoi(f(0).c_str()) - 37);
        id = buf;
      } else {
        continue;
      }
      const auto sat = epoch->second.find(id);
      ASSERT_NE(sat, epoch->second.end()) << key << " " << id;
      const std::string& data = sat->second;
      EXPECT_NEAR(Value(Field(data, slot * 4)), std::atof(f(2).c_str()), 0.0015) << key << id;
      // Phase needs two flags, bits 10 and 11. If either is missing, the value columns must be
      // blank, since a zero would read as a measurement.
      const bool phaseValid = (status >> 10 & 1) && (status >> 11 & 1);
      if (phaseValid) {
        // The log's accumulated Doppler runs against the RINEX phase, hence the minus sign.
        EXPECT_NEAR(Value(Field(data, slot * 4 + 1)), -std::atof(f(4).c_str()), 0.0015)
            << key << id;
      } else {
        EXPECT_EQ(Field(data, slot * 4 + 1).substr(0, 14), std::string(14, ' ')) << key << id;
      }
      EXPECT_NEAR(Value(Field(data, slot * 4 + 2)), std::atof(f(6).c_str()), 0.0015) << key << id;
      const double cn0 = std::atof(f(7).c_str());
      const double strength = Value(Field(data, slot * 4 + 3));
      // The file cuts strength to whole units, but the log prints it rounded to a tenth. A true
      // 44.96 is logged as 45.0 and written as 44, so the floor of 44.95 is accepted as well.
      EXPECT_TRUE(strength == std::floor(cn0) || strength == std::floor(cn0 - 0.05))
          << key << id << cn0;
      ++compared;
    }
  }
  // Guards against a comparison that passes because the filters above skipped nearly everything.
  EXPECT_GT(compared, 10000);
  EXPECT_TRUE(fs::exists(out + "/rcvr1_session.13n"));
}

TEST_F(Conversion, NavigationRecordsMatchTheAsciiEphemerides) {
  const std::string source = Copy("rcvr1_session.dat", "rcvr1_session.dat");
  ASSERT_EQ(Run({source, out}), 0);
  const std::vector<std::string> lines = SplitLines(ReadFile(out + "/rcvr1_session.13n"));
  EXPECT_TRUE(LintHeaderLabels(ReadFile(out + "/rcvr1_session.13n")).empty());
  // Records by PRN and toe: eight lines, four 19-character numbers from column 5.
  std::map<std::pair<int, long>, std::vector<double>> records;
  size_t i = 0;
  while (lines[i].find("END OF HEADER") == std::string::npos) ++i;
  for (++i; i + 7 < lines.size(); i += 8) {
    std::vector<double> v;
    v.push_back(std::atof(lines[i].substr(23, 19).c_str()));
    for (int l = 1; l < 8; ++l) {
      for (int n = 0; n < 4 && 4 + 19 * n + 19 <= static_cast<int>(lines[i + l].size()); ++n) {
        v.push_back(std::atof(lines[i + l].substr(4 + 19 * n, 19).c_str()));
      }
    }
    // The satellite and its toe identify an ephemeris. A second record with the same pair replaces
    // the first.
    records[{std::atoi(lines[i].substr(1, 2).c_str()), std::lround(v[9])}] = v;
  }
  const auto logs = ReadAsciiLogs(kFixtures + "rcvr1_session.ASC", "GPSEPHEMA");
  ASSERT_FALSE(logs.empty());
  for (const AsciiLog& log : logs) {
    const auto& b = log.body;
    const auto d = [&](int index) { return std::atof(b[index].c_str()); };
    const auto record = records.find({std::atoi(b[0].c_str()), std::lround(d(7))});
    ASSERT_NE(record, records.end()) << b[0];
    const std::vector<double>& v = record->second;
    // The tolerance is relative because the terms differ by many powers of ten. The tiny absolute
    // part covers an expected value of exactly 0.
    const auto near = [](double actual, double expected) {
      return std::fabs(actual - expected) <= 1e-9 * std::fabs(expected) + 1e-20;
    };
    // The ASCII form prints the clock terms with six digits.
    EXPECT_NEAR(v[0], d(26), 1e-5 * std::fabs(d(26))) << "af0 " << b[0];
    EXPECT_TRUE(near(v[1], d(4))) << "IODE";
    EXPECT_TRUE(near(v[2], d(16))) << "Crs";
    EXPECT_TRUE(near(v[3], d(9))) << "delta n";
    EXPECT_TRUE(near(v[4], d(10))) << "M0";
    EXPECT_TRUE(near(v[6], d(11))) << "e";
    // The file holds the square root of the semi-major axis and the log the axis itself, so the
    // file's value is squared first.
    EXPECT_TRUE(std::fabs(v[8] * v[8] - d(8)) < 1e-9 * d(8)) << "A";
    EXPECT_TRUE(near(v[11], d(21))) << "Omega0";
    EXPECT_TRUE(near(v[13], d(19))) << "i0";
    EXPECT_TRUE(near(v[15], d(12))) << "omega";
    EXPECT_TRUE(near(v[16], d(22))) << "Omega dot";
    EXPECT_EQ(v[19], d(5)) << "week";
    EXPECT_TRUE(near(v[23], d(25))) << "TGD";
    EXPECT_EQ(v[24], d(23)) << "IODC";
  }
}

TEST_F(Conversion, OutputNamesWithAndWithoutStationId) {
  const std::string source = Copy("rcvr1_session.dat", "ST01_COM3_1.dat");
  // The station id is joined to the file's stem with an underscore in the output names, but the
  // marker name is the id alone.
  ASSERT_EQ(Run({source, out}, std::string("A12")), 0);
  EXPECT_TRUE(fs::exists(out + "/ST01_COM3_1_A12.13o"));
  EXPECT_EQ(HeaderLine(ReadFile(out + "/ST01_COM3_1_A12.13o"), "MARKER NAME").substr(0, 20),
            "A12                 ");
  ASSERT_EQ(Run({source, out}), 0);
  EXPECT_EQ(HeaderLine(ReadFile(out + "/ST01_COM3_1.13o"), "MARKER NAME").substr(0, 20),
            "ST01_COM3_1         ");
  // An empty STXID counts as none.
  fs::remove_all(out);
  // The folder is emptied so that the file of the run before, which has the same name, cannot
  // satisfy the check below.
  fs::create_directories(out);
  ASSERT_EQ(Run({source, out}, std::string("")), 0);
  EXPECT_TRUE(fs::exists(out + "/ST01_COM3_1.13o"));
}

// The headers print the time of the caller's clock, which also dates what carries no week.
TEST_F(Conversion, TheHeadersPrintTheTimeOfTheCallersClock) {
  // Converted in this process, since the fixture's manual clock cannot reach a child program.
  ASSERT_EQ(Convert(kFixtures + "rcvr1_session.dat", "session").code, 0);
  for (const char* file : {"/session.13o", "/session.13n"})
    EXPECT_EQ(HeaderLine(ReadFile(out + file), "PGM / RUN BY / DATE").substr(40, 20),
              "20241216 123000 UTC ")
        << file;
  // From 16 December 2024, 366 days lead to 17 December 2025, because no leap day lies between.
  // The time of day stays the same.
  clock.Advance(std::chrono::hours(24 * 366));
  ASSERT_EQ(Convert(kFixtures + "rcvr1_session.dat", "later").code, 0);
  EXPECT_EQ(HeaderLine(ReadFile(out + "/later.13o"), "PGM / RUN BY / DATE").substr(40, 20),
            "20251217 123000 UTC ");
}

TEST_F(Conversion, HostileStationIdStaysInsideTheSaveFolder) {
  const std::string source = Copy("rcvr1_session.dat", "ST01.dat");
  ASSERT_EQ(Run({source, out}, std::string("../x")), 0);
  // The two dots and the slash each become an underscore. With the one that joins stem and id this
  // makes four: ST01____x.
  const std::vector<std::string> names = OutputNames();
  const std::vector<std::string> expected = {"ST01____x.13n", "ST01____x.13o", "ST01____x.13p"};
  EXPECT_EQ(names, expected);
  // An id used unchanged as a path would have climbed out of the output folder, so its parent is
  // searched as well.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find("x.13"), std::string::npos) << entry.path();
  }
  // Only file names are altered. The marker name is text in the header and keeps the id as given.
  EXPECT_EQ(HeaderLine(ReadFile(out + "/ST01____x.13o"), "MARKER NAME").substr(0, 20),
            "../x                ");
}

TEST_F(Conversion, CommandLinePositionWinsOverTheRecording) {
  const std::string source = Copy("rcvr1_session.dat", "base.dat");
  const std::string log = Copy("rcvr1_session.dat", "rover.dat");
  ASSERT_EQ(Run({source, out, log, "32.6", "-85.5", "200.25"}), 0);
  double x, y, z;
  // The expected position is computed from the same degrees and height and printed in the header's
  // format, three numbers of 14 columns, so the comparison covers the text itself.
  GeodeticToEcef(32.6 * 3.141592653589793 / 180, -85.5 * 3.141592653589793 / 180, 200.25, x, y, z);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%14.4f%14.4f%14.4f", x, y, z);
  EXPECT_EQ(HeaderLine(ReadFile(out + "/base.13o"), "APPROX POSITION XYZ").substr(0, 42), expected);
  // Each of the three values is tried with a word or a non-finite number in some position. The
  // texts "nan" and "inf" need their own cases because common number parsers accept them.
  EXPECT_EQ(Run({source, out, log, "north", "-85.5", "200"}), 1);
  EXPECT_EQ(Run({source, out, log, "nan", "-85.5", "200"}), 1);
  EXPECT_EQ(Run({source, out, log, "32.6", "inf", "200"}), 1);
  // Off the globe, or no plain number: never a station somewhere else.
  for (const char* latitude : {"95", "-90.5", "3.26e1", "0x20", " 32.6x"})
    EXPECT_EQ(Run({source, out, log, latitude, "-85.5", "200"}), 1) << latitude;
  EXPECT_EQ(Run({source, out, log, "32.6", "185.5", "200"}), 1);
}

TEST_F(Conversion, FailuresExitWithOne) {
  // With fewer arguments the dialog opens: the dialog tests cover that mode.
  EXPECT_EQ(Run({(dir / "missing.dat").string(), out}), 1);
  // A name of 300 characters is longer than common file systems allow, so opening fails for
  // another reason than a missing file.
  EXPECT_EQ(Run({std::string(300, 'a'), out}), 1);
  // A directory as the source: reading fails; the run ends instead of hanging.
  EXPECT_EQ(Run({dir.string(), out}), 1);
  // Has to come before the next run, which leaves files behind although it also exits with 1.
  EXPECT_TRUE(OutputNames().empty());
  // Ephemerides but no observations: 1, and the navigation file is whole.
  const std::string ephemerisOnly = Copy("ephemeris_only.bin", "eph.bin");
  EXPECT_EQ(Run({ephemerisOnly, out}), 1);
  const std::vector<std::string> expected = {"eph.12n", "eph.12p"};
  EXPECT_EQ(OutputNames(), expected);
  // With a receiver log the failed run is repeated as RTCM 3 with the log's week: still no epoch.
  EXPECT_EQ(Run({ephemerisOnly, out, ephemerisOnly}), 1);
}

// Frames of a recording, split by their own lengths.
std::vector<std::vector<uint8_t>> SplitFrames(const std::string& bytes) {
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  // Ten bytes must be present before the length fields at 3, 8 and 9 can be read.
  while ((at = bytes.find("\xAA\x44\x12", at)) != std::string::npos && at + 10 <= bytes.size()) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    // Header length, message length (low byte first) and a 4-byte checksum. Moving on by this sum
    // keeps sync bytes inside a message from starting a false frame.
    const size_t length = p[3] + (p[8] | p[9] << 8) + 4;
    if (at + length > bytes.size()) break;
    frames.emplace_back(p, p + length);
    at += length;
  }
  return frames;
}

TEST_F(Conversion, EventMarksBecomeFlagFiveEpochsInOrder) {
  const auto frames = SplitFrames(ReadFile(kFixtures + "rcvr1_session.dat"));
  std::vector<uint8_t> bytes;
  // One mark before any epoch (dropped), then one after every 100th range frame.
  Append(bytes, MarkTimeFrame(1761, 317000000, 317000.5));
  int ranges = 0;
  int marks = 0;
  for (const auto& frame : frames) {
    Append(bytes, frame);
    const int id = frame[4] | frame[5] << 8;
    // The counter rises only for frames with id 43, because the first condition cuts the
    // expression short for others.
    if (id != 43 || ++ranges % 100 != 0) continue;
    // The frame's own time of week in milliseconds, low byte first, so the mark can be dated just
    // after the epoch it follows.
    const uint32_t ms =
        frame[16] | frame[17] << 8 | frame[18] << 16 | static_cast<uint32_t>(frame[19]) << 24;
    Append(bytes, MarkTimeFrame(1761, ms, ms / 1000.0 + 0.1234567));
    ++marks;
  }
  // The last frame cut short: the run still ends cleanly.
  Append(bytes, std::vector<uint8_t>(frames.back().begin(), frames.back().begin() + 20));
  const std::string source = (dir / "marks.dat").string();
  WriteBytes(source, bytes);
  ASSERT_EQ(Run({source, out}), 0);
  const std::string text = ReadFile(out + "/marks.13o");
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  // The mark sent before the first epoch is not in this count, so an equal number proves it was
  // dropped.
  EXPECT_EQ(lint.events, marks);
  EXPECT_EQ(lint.epochs, 545);
  int counter = 0;
  const std::vector<std::string> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Column 31 holds the epoch flag, and 5 stands for an external event.
    if (lines[i].rfind(">", 0) != 0 || lines[i][31] != '5') continue;
    EXPECT_EQ(lines[i].substr(21, 14), ".1234567  5  1") << lines[i];
    // The number starts at 1 and rises by one for each mark written, so the dropped mark used none
    // up. The blank after it keeps 1 from matching 10.
    EXPECT_EQ(lines[i + 1].rfind("Manual Event # " + std::to_string(++counter) + " ", 0), 0u)
        << lines[i + 1];
  }
}

TEST_F(Conversion, MultiConstellationRecording) {
  const std::string source = Copy("multi_gnss_2023.bin", "multi.bin");
  ASSERT_EQ(Run({source, out}), 0);
  const std::vector<std::string> expected = {"multi.23c", "multi.23g", "multi.23n", "multi.23o",
                                             "multi.23p"};
  EXPECT_EQ(OutputNames(), expected);
  const std::string obs = ReadFile(out + "/multi.23o");
  const LintReport lint = LintObservationFile(obs);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(lint.epochs, 30);
  EXPECT_NE(obs.find("\nC01 "), std::string::npos);
  EXPECT_NE(obs.find("\nR"), std::string::npos);
  // GLONASS orbits in km: |X|, |Y|, |Z| of a GLONASS orbit stay below 26000 km.
  const std::vector<std::string> glo = SplitLines(ReadFile(out + "/multi.23g"));
  int positions = 0;
  for (size_t i = 0; i < glo.size(); ++i) {
    if (glo[i].rfind("R", 0) != 0) continue;
    // The first number of each of the three lines is a coordinate. Values in metres would be a
    // thousand times too large for the upper limit, and a field left at zero falls below the lower
    // one.
    for (int l = 1; l <= 3; ++l) {
      const double km = std::atof(glo[i + l].substr(4, 19).c_str());
      EXPECT_LT(std::fabs(km), 26000.0) << glo[i + l];
      EXPECT_GT(std::fabs(km), 1.0) << glo[i + l];
      ++positions;
    }
  }
  // Nine records with three coordinates each.
  EXPECT_EQ(positions, 27);
  // The raw subframes give GPS records of the recording's own week, not 1024 weeks early.
  const std::string nav = ReadFile(out + "/multi.23n");
  // GPS subframes send the week in ten bits, so 2275 arrives as 227. The correct week is 227 + 2 *
  // 1024; one cycle too few gives 1251, which must not appear.
  EXPECT_NE(nav.find("G05 2023 08 19"), std::string::npos);
  EXPECT_NE(nav.find(" 0.227500000000E+04"), std::string::npos);
  EXPECT_EQ(nav.find(" 0.125100000000E+04"), std::string::npos);
  EXPECT_NE(ReadFile(out + "/multi.23p").find("     3.03           NAVIGATION DATA     M (Mixed)"),
            std::string::npos);

  // Every code-locked BDS B3I record of the log (signal types 2 and 6 of the tracking status,
  // counted here from the compressed range layout) is one C6I value.
  const std::string log = ReadFile(kFixtures + "multi_gnss_2023.bin");
  int b3i = 0;
  for (size_t at = log.find("\xAA\x44\x12"); at != std::string::npos;
       at = log.find("\xAA\x44\x12", at + 3)) {
    const auto u8 = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(log[i])); };
    // Message 140 is the compressed range log. Other messages, and sync bytes met by chance with
    // another id, are passed over.
    if ((u8(at + 4) | u8(at + 5) << 8) != 140) continue;
    const size_t body = at + u8(at + 3);
    const uint32_t count = u8(body) | u8(body + 1) << 8 | u8(body + 2) << 16 | u8(body + 3) << 24;
    for (uint32_t k = 0; k < count; ++k) {
      // Records of 24 bytes follow the 4-byte count, each starting with its status word.
      const size_t r = body + 4 + 24 * k;
      const uint32_t status = u8(r) | u8(r + 1) << 8 | u8(r + 2) << 16 | u8(r + 3) << 24;
      const uint32_t signal = status >> 21 & 31;
      if ((status >> 16 & 7) == 4 && (signal == 2 || signal == 6) && (status >> 12 & 1)) ++b3i;
    }
  }
  // The fixed number keeps the final comparison from passing with zero on both sides.
  EXPECT_EQ(b3i, 710);
  const std::vector<std::string> lines = SplitLines(obs);
  size_t column = std::string::npos;
  int c6i = 0;
  bool header = true;
  for (const std::string& line : lines) {
    if (header) header = line.find("END OF HEADER") == std::string::npos;
    if (header && line.find("SYS / # / OBS TYPES") == 60 && line[0] == 'C') {
      const size_t at = line.find(" C6I");
      ASSERT_NE(at, std::string::npos) << line;
      // Codes start at column 6 and take four columns each, while values start at column 3 and
      // take 16. A code found at column 14 is the third, so its values start at 3 + 2 * 16 = 35.
      column = 3 + (at - 6) / 4 * 16;
    }
    // A line that ends early or has blanks in this field carries no C6I value and is not counted.
    if (!header && column != std::string::npos && line.rfind("C", 0) == 0 &&
        line.size() > column + 14 &&
        line.substr(column, 14).find_first_not_of(' ') != std::string::npos)
      ++c6i;
  }
  EXPECT_EQ(c6i, b3i);
}

// One compressed range record of the log, unpacked by its published bit layout.
struct CompressedRange {
  uint32_t status;
  int prn;
  // Doppler is in hertz, pseudorange in metres and adr in cycles with the receiver's sign,
  // opposite to the RINEX phase.
  double doppler, pseudorange, adr, cn0;
};

std::map<std::string, std::vector<CompressedRange>> CompressedRangesByEpoch(
    const std::string& log) {
  std::map<std::string, std::vector<CompressedRange>> epochs;
  const auto u8 = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(log[i])); };
  // Bits are numbered from the lowest bit of the first byte. The five bits from 165 are the top
  // three of byte 20 and the lowest two of byte 21.
  const auto bits = [&](size_t record, int from, int count) {
    uint64_t value = 0;
    for (int b = 0; b < count; ++b)
      value |= (u8(record + (from + b) / 8) >> ((from + b) % 8) & 1) << b;
    return value;
  };
  // If the top bit is set, 2 to the power of the width is subtracted: 28 bits all set give
  // 268435455 - 268435456 = -1.
  const auto signedBits = [&](size_t record, int from, int count) {
    const uint64_t value = bits(record, from, count);
    return static_cast<int64_t>(value) - (value >> (count - 1) ? int64_t{1} << count : 0);
  };
  for (size_t at = log.find("\xAA\x44\x12"); at != std::string::npos;
       at = log.find("\xAA\x44\x12", at + 3)) {
    if ((u8(at + 4) | u8(at + 5) << 8) != 140) continue;
    const uint64_t ms = u8(at + 16) | u8(at + 17) << 8 | u8(at + 18) << 16 | u8(at + 19) << 24;
    // The week is ignored and only the time of day goes into the key, which matches the keys of
    // the RINEX tables.
    const double secondsOfDay = static_cast<double>(ms % 86400000) / 1000.0;
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay / 60) % 60;
    char key[32];
    std::snprintf(key, sizeof key, "%02d %02d%11.7f", hour, minute,
                  secondsOfDay - hour * 3600 - minute * 60);
    const size_t body = at + u8(at + 3);
    const uint64_t count = bits(body, 0, 32);
    for (uint64_t k = 0; k < count; ++k) {
      const size_t r = body + 4 + 24 * k;
      // Each field has its own scale: 256 steps per unit for Doppler and adr, 128 for the
      // pseudorange. Strength is stored as whole units above 20, so a stored 25 means 45.
      epochs[key].push_back({static_cast<uint32_t>(bits(r, 0, 32)),
                             static_cast<int>(bits(r, 136, 8)), signedBits(r, 32, 28) / 256.0,
                             bits(r, 60, 36) / 128.0, signedBits(r, 96, 32) / 256.0,
                             bits(r, 165, 5) + 20.0});
    }
  }
  return epochs;
}

// The log tracks Galileo E1C, E5a, E5b, E5 AltBOC and E6B on every satellite. A satellite keeps
// three signals: the first three the tracking table names, each under its own code with its
// own values, the phase on its own carrier.
TEST_F(Conversion, GalileoSignalsOfTheReceiverLogKeepTheirOwnCodes) {
  struct GalileoSignal {
    uint32_t type;
    const char* code;
    double megahertz;
  };
  // Links the log's signal number to the last two characters of the RINEX codes and to the carrier
  // frequency in MHz.
  const GalileoSignal kSignals[] = {{1, "1B", 1575.42},
                                    {2, "1C", 1575.42},
                                    {12, "5Q", 1176.45},
                                    {17, "7Q", 1207.14},
                                    {6, "6B", 1278.75}};
  const std::string source = Copy("multi_gnss_2023.bin", "multi.bin");
  ASSERT_EQ(Run({source, out}), 0);
  const RinexObsTable table = ReadRinexObsTable(ReadFile(out + "/multi.23o"));
  const auto ranges = CompressedRangesByEpoch(ReadFile(source));
  ASSERT_EQ(ranges.size(), 30u);
  int kept = 0;
  for (const auto& [epoch, records] : ranges) {
    std::map<int, int> signalsOf;  // per PRN: signals the table names, in tracking order
    for (const CompressedRange& r : records) {
      // System 3 is Galileo. Records without code lock do not take up one of the three places.
      if ((r.status >> 16 & 7) != 3 || !(r.status >> 12 & 1)) continue;
      const GalileoSignal* signal = nullptr;
      for (const GalileoSignal& s : kSignals)
        signal = s.type == (r.status >> 21 & 31) ? &s : signal;
      // A tracked signal that is not in the table is passed over before the counter moves, so it
      // does not push out a later one.
      if (!signal) continue;
      char sat[8];
      std::snprintf(sat, sizeof sat, "E%02d", r.prn);
      const std::string code = signal->code;
      SCOPED_TRACE(epoch + " " + sat + " " + code);
      const RinexSatellite& values = table.at(epoch).at(sat);
      // Counting follows the order of the records in the log. The fourth and later signals of a
      // satellite must have no code value in that epoch.
      if (++signalsOf[r.prn] > 3) {
        EXPECT_EQ(values.count("C" + code), 0u);
        continue;
      }
      ASSERT_TRUE(values.count("C" + code));
      // Printed to 0.001: a half-millimetre value may round either way.
      EXPECT_NEAR(values.at("C" + code).value, r.pseudorange, 0.0006);
      EXPECT_NEAR(values.at("D" + code).value, r.doppler, 0.0006);
      // The compressed strength is already a whole number, so the cut to whole units loses nothing
      // here.
      EXPECT_EQ(values.at("S" + code).value, std::floor(r.cn0));
      if ((r.status >> 10 & 1) && (r.status >> 11 & 1)) {
        // The compressed phase is the negated ADR plus whole 2^23-cycle roll-overs, and on
        // the signal's own carrier it lies close to the pseudorange.
        const double phase = values.at("L" + code).value;
        const double rollOvers = (phase + r.adr) / 8388608.0;
        EXPECT_NEAR(rollOvers, std::round(rollOvers), 1e-9);
        // On 1575.42 MHz a cycle is about 0.19 m, so a single wrong roll-over would move the phase
        // by about 1600 km. The limit of 1000 m thus rules out a wrong number of roll-overs as
        // well as a wrong carrier.
        const double wavelength = 299792458.0 / (signal->megahertz * 1e6);
        EXPECT_LT(std::fabs(phase * wavelength - r.pseudorange), 1000.0);
      }
      ++kept;
    }
  }
  // The checks above apply only to signals that were found; the fixed total makes sure that none
  // went missing.
  EXPECT_EQ(kept, 630);
}

}  // namespace

#include "obsmill/StartTimeFromLog.h"

namespace {

class CountingProgress : public ConversionProgress {
 public:
  void OnEpochsProcessed(int count) override { counts.push_back(count); }
  void OnShareRead(int percent) override { shares.push_back(percent); }
  // With cancelAtShare set, cancelling is requested from the first progress report onwards, when
  // reading has already begun.
  bool CancelRequested() override { return cancelAtShare && !shares.empty(); }
  std::vector<int> counts;
  std::vector<int> shares;
  bool cancelAtShare = false;
};

// A GLONASS ephemeris (message 723) whose GPS-to-GLONASS offset field gives none (0, or beyond
// 20000 s) is dated by the offset at its own instant: the navigation file is the one of the
// offsets the real recording sends (10782 s in 2023).
TEST_F(Conversion, GlonassEphemerisWithoutItsOffsetIsDatedByTheOffsetOfItsInstant) {
  const std::string recorded = ReadFile(kFixtures + "multi_gnss_2023.bin");
  std::map<uint32_t, std::string> navigation;
  // The first value is the one the recording really carries, so its run supplies the reference the
  // other two are compared with.
  for (const uint32_t offset : {10782u, 0u, 30000u}) {
    std::string bytes = recorded;
    int patched = 0;
    for (size_t i = bytes.find("\xAA\x44\x12"); i != std::string::npos;
         i = bytes.find("\xAA\x44\x12", i + 3)) {
      const auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(bytes[at])) |
               static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8;
      };
      const size_t header = static_cast<uint8_t>(bytes[i + 3]);
      const size_t length = header + u16(i + 8);
      // Only whole frames are patched, since the checksum behind the message has to be rewritten
      // too.
      if (u16(i + 4) != 723 || i + length + 4 > bytes.size()) continue;
      // The offset is a 4-byte field, 12 bytes into the message, low byte first: 10782 is stored
      // as 1E 2A 00 00.
      for (int b = 0; b < 4; ++b) bytes[i + header + 12 + b] = static_cast<char>(offset >> 8 * b);
      // The checksum covers header and message, so it is computed again after the change. With the
      // old one the frame would count as damaged.
      const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(&bytes[i]), length);
      for (int b = 0; b < 4; ++b) bytes[i + length + b] = static_cast<char>(crc >> 8 * b);
      ++patched;
    }
    EXPECT_EQ(patched, 9) << offset;
    const std::string source = (dir / "glo.bin").string();
    WriteBytes(source, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(Convert(source, "glo").code, 0) << offset;
    // Kept in memory because every round writes to the same file names.
    navigation[offset] = ReadFile(out + "/glo.23g");
  }
  // Makes sure there are satellite records at all, since three empty files would also be equal.
  EXPECT_NE(navigation[10782].find("\nR"), std::string::npos);
  EXPECT_EQ(navigation[0], navigation[10782]);
  EXPECT_EQ(navigation[30000], navigation[10782]);
}

// A receiver's ASCII logs (the real session's own .ASC recording) are named, not blamed on the
// week; a file with neither binary nor ASCII logs keeps the plain failure.
TEST_F(Conversion, ASourceOfAsciiLogsSaysSo) {
  ConversionResult result = Convert(Copy("rcvr1_session.ASC", "session.ASC"), "session");
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.message,
            "The file holds the receiver's ASCII logs (GPSEPHEMA and the like), which are not "
            "read: Obsmill reads its binary logs (RANGEB, RANGECMPB).");
  EXPECT_TRUE(fs::is_empty(out));
  const std::string other = (dir / "other.txt").string();
  // The line begins like an ASCII range log but has no content. The name alone is therefore not
  // enough for the special message.
  WriteBytes(other, {'#', 'R', 'A', 'N', 'G', 'E', 'A', ',', ';', '*', '0', '\n'});
  result = Convert(other, "other");
  EXPECT_EQ(result.message, "No observation epoch with a known GPS week.");
}

TEST_F(Conversion, DialogStyleRequestWithPositionListAndVersionTwo) {
  ConversionRequest request;
  request.sourcePath = kFixtures + "rcvr1_session.dat";
  request.saveFolder = out;
  request.stationName = "site";
  request.positionList = true;
  request.rinexVersion = 2.10;
  request.sourceFormat = SourceFormat::kKl490;
  request.interval = 0.0;
  request.gps = request.glonass = request.bds = request.galileo = false;  // none ticked: GPS
  request.markerNumber = "M-7";
  LeapSecondCarry leap;
  CountingProgress progress;
  const ConversionResult result = ConvertRecording(request, leap, &progress, platform::RealClock());
  ASSERT_EQ(result.code, 0) << result.message;
  EXPECT_EQ(result.epochsWritten, 545);
  // Progress comes at every full hundred epochs; the remaining 45 bring no report of their own.
  EXPECT_EQ(progress.counts, (std::vector<int>{100, 200, 300, 400, 500}));
  // The share of the file read grows to its end.
  ASSERT_FALSE(progress.shares.empty());
  EXPECT_TRUE(std::is_sorted(progress.shares.begin(), progress.shares.end()));
  // The last report may come a little before the end of the file, so anything from 90 percent is
  // accepted.
  EXPECT_GE(progress.shares.back(), 90);
  EXPECT_LE(progress.shares.back(), 100);
  const std::string obs = ReadFile(out + "/site.13o");
  const LintReport lint = LintObservationFile(obs);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(obs.find("\nR"), std::string::npos) << "GLONASS is off";
  EXPECT_EQ(HeaderLine(obs, "MARKER NUMBER").substr(0, 4), "M-7 ");
  // An interval of 0 in the request is printed as it stands and is not replaced by a measured one.
  EXPECT_EQ(HeaderLine(obs, "INTERVAL").substr(0, 10), "     0.000");
  const std::vector<std::string> pos = SplitLines(ReadFile(out + "/site.13pos"));
  EXPECT_EQ(pos.size(), 556u);
  // The first BESTXYZA of the ASCII twin: 317643.000, 423321.7453 -5361647.0099.
  EXPECT_EQ(pos[0].substr(0, 68),
            "1761 317643.000 2013 10 09 16 14  3.000    423321.7453 -5361647.0099");
  // Version 2 has no mixed navigation file.
  EXPECT_FALSE(fs::exists(out + "/site.13p"));
  EXPECT_TRUE(fs::exists(out + "/site.13n"));
}

// A cancelled run stops where it is and leaves no output behind, not even a partial one.
TEST_F(Conversion, ACancelledRunLeavesNoFile) {
  ConversionRequest request;
  request.sourcePath = kFixtures + "rcvr1_session.dat";
  request.saveFolder = out;
  request.stationName = "site";
  request.positionList = true;
  request.sourceFormat = SourceFormat::kKl490;
  LeapSecondCarry leap;
  CountingProgress progress;
  // The request to stop takes effect while the file is being read, so fewer than the 545 epochs of
  // a full run may be counted.
  progress.cancelAtShare = true;
  const ConversionResult result = ConvertRecording(request, leap, &progress, platform::RealClock());
  EXPECT_TRUE(result.cancelled);
  EXPECT_NE(result.code, 0);
  EXPECT_EQ(result.message, kConversionCancelledText);
  EXPECT_LT(result.epochsWritten, 545);
  // The text after the check is evaluated only if it fails, when the folder has an entry to name.
  // On an empty folder the iterator could not be dereferenced.
  EXPECT_TRUE(fs::is_empty(out)) << fs::directory_iterator(out)->path();
}

TEST_F(Conversion, StartTimeOfAReceiverLog) {
  // The clock's time is passed in by the caller. A path that cannot be read gives no value instead
  // of an exception.
  const std::optional<GpsWeekTime> start = ReadStartTimeFromLog(
      kFixtures + "rcvr1_session.dat", platform::RealClock().SecondsSince1970());
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->week, 1761);
  EXPECT_GT(start->seconds, 317000.0);
  EXPECT_FALSE(
      ReadStartTimeFromLog((dir / "none").string(), platform::RealClock().SecondsSince1970()));
}

}  // namespace

#include "obsmill/OutputNames.h"

namespace {

struct FormatCase {
  SourceFormat format;
  double version;
  std::vector<char> systems;  // expected satellite letters in the file
};

// Combines the folders and helpers of Conversion with a parameter, so the body below runs once for
// each FormatCase.
class RealMultiConstellation : public Conversion,
                               public ::testing::WithParamInterface<FormatCase> {};

// Every source format that reads receiver logs, in both versions, on the real multi-constellation
// recording: each satellite carries the fields its header declares, and no undeclared system
// shows up.
TEST_P(RealMultiConstellation, LintCleanWithDeclaredSystemsOnly) {
  const FormatCase& c = GetParam();
  ConversionRequest request;
  request.sourcePath = kFixtures + "multi_gnss_2023.bin";
  request.saveFolder = out;
  request.stationName = "multi";
  request.sourceFormat = c.format;
  request.rinexVersion = c.version;
  LeapSecondCarry leap;
  const ConversionResult result = ConvertRecording(request, leap, nullptr, platform::RealClock());
  ASSERT_EQ(result.code, 0) << result.message;
  const std::string obs = ReadFile(out + "/multi.23o");
  const LintReport lint = LintObservationFile(obs);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(lint.epochs, 30);
  // A set yields its letters once and in alphabetical order, so the expected lists must be sorted
  // the same way.
  std::set<char> seen;
  const std::vector<std::string> lines = SplitLines(obs);
  if (c.version > 3) {
    // In version 3 each satellite has its own line, starting with a capital letter and a digit, as
    // in G05.
    for (const std::string& line : lines) {
      if (!line.empty() && std::isupper(static_cast<unsigned char>(line[0])) && line.size() > 3 &&
          std::isdigit(static_cast<unsigned char>(line[1])) &&
          line.find("SYS / #") == std::string::npos) {
        seen.insert(line[0]);
      }
    }
  } else {
    // Version 2 names the satellites only in the epoch lines, in groups of three characters from
    // column 32, so the system letter is the first of each group.
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      // Epoch lines only: a data line may start with blank fields too.
      if (line.size() <= 32 || line[28] != '0' || line[26] != ' ' || line[0] != ' ' ||
          line[3] != ' ')
        continue;
      for (size_t i = 32; i + 3 <= line.size(); i += 3) seen.insert(line[i]);
      // Satellite lists longer than 12 continue after 32 blanks.
      for (size_t m = k + 1;
           m < lines.size() && lines[m].size() > 32 &&
           lines[m].compare(0, 32, std::string(32, ' ')) == 0 && std::isupper(lines[m][32]);
           ++m) {
        // Twelve satellites fill columns 32 to 67; the thirteenth starts the next line at column
        // 32 again.
        for (size_t i = 32; i + 3 <= lines[m].size(); i += 3) seen.insert(lines[m][i]);
      }
    }
  }
  // The comparison works in both directions: a missing system fails just as an unexpected one
  // does.
  EXPECT_EQ(std::vector<char>(seen.begin(), seen.end()), c.systems);
  if (c.version < 3) {
    // Galileo makes it 2.11; BDS and QZSS, which no RINEX 2 defines, stay out, and the run
    // says so.
    EXPECT_DOUBLE_EQ(lint.version, 2.11);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].rfind("The RINEX 2 files leave out BDS (", 0), 0u) << result.notes[0];
    EXPECT_FALSE(fs::exists(out + "/multi.23c"));
    EXPECT_FALSE(fs::exists(out + "/multi.23q"));
  }
  // Which navigation files exist depends on version and systems, so those absent are passed over
  // and those written must have no problems.
  for (const char* nav : {"n", "g", "c", "q", "p"}) {
    if (!fs::exists(out + "/multi.23" + nav)) continue;
    for (const std::string& problem : LintNavigationFile(ReadFile(out + "/multi.23" + nav)))
      ADD_FAILURE() << nav << ": " << problem;
  }
  if (c.format == SourceFormat::kKr360DualAntenna) {
    EXPECT_TRUE(fs::exists(out + "/multi_SecAntenna.23o"));
  }
}

// The letter J is expected only for two formats, and only in version 3.02. The cases in version
// 2.10 expect neither C nor J.
INSTANTIATE_TEST_SUITE_P(
    Formats, RealMultiConstellation,
    ::testing::Values(FormatCase{SourceFormat::kKr230, 3.02, {'C', 'E', 'G', 'R'}},
                      FormatCase{SourceFormat::kKr260, 2.10, {'E', 'G', 'R'}},
                      FormatCase{SourceFormat::kKr360DualAntenna, 3.02, {'C', 'E', 'G', 'R'}},
                      FormatCase{SourceFormat::kKl490, 3.02, {'C', 'E', 'G', 'J', 'R'}},
                      FormatCase{SourceFormat::kKl490, 2.10, {'E', 'G', 'R'}},
                      FormatCase{SourceFormat::kMirel, 3.02, {'C', 'E', 'G', 'J', 'R'}},
                      FormatCase{SourceFormat::kMirel, 2.10, {'E', 'G', 'R'}}),
    [](const auto& info) {
      // Test names may hold only letters and digits and must differ, so the version is multiplied
      // by 100 to lose its point: 3.02 becomes V302.
      return "Format" + std::to_string(static_cast<int>(info.param.format)) + "V" +
             std::to_string(static_cast<int>(info.param.version * 100));
    });

TEST(OutputNamesRule, YearDigitsAndStationNames) {
  // Only the last extension is cut, and a dot in a folder's name is no extension. Backslashes
  // separate folders too, as the next line shows.
  EXPECT_EQ(StationNameFromPath("/data/logs.v2/ST01_COM3_1.dat"), "ST01_COM3_1");
  EXPECT_EQ(StationNameFromPath("C:\\data\\ST02.x.dat"), "ST02.x");
  EXPECT_EQ(StationNameFromPath("/data/logs.v2/noext"), "noext");
  OutputNames names("/save", "ST01", "");
  // Until a year is set, the extension carries no digits.
  EXPECT_EQ(names.PathFor("pos"), "/save/ST01.pos");
  names.SetYear(2005);
  // The year is reduced to two digits and padded with a zero: 2005 gives 05.
  EXPECT_EQ(names.PathFor("o"), "/save/ST01.05o");
  names.SetYear(2009);
  EXPECT_EQ(names.PathFor("n"), "/save/ST01.09n");
  names.SetYear(2024);
  EXPECT_EQ(names.PathFor("o"), "/save/ST01.24o");
  EXPECT_EQ(names.SecondAntennaPath(), "/save/ST01_SecAntenna.24o");
  // The folder's own slash is not doubled. Slash, backslash, colon and line break each become an
  // underscore, and so do the two dots, which the name a_b and the joining underscore precede.
  EXPECT_EQ(OutputNames("/save/", "a/b", "..\\c:d\n").PathFor("n"), "/save/a_b____c_d_.n");
  EXPECT_EQ(SafeNameComponent(".."), "__");
  EXPECT_EQ(SafeNameComponent("."), "_");
}

}  // namespace

namespace {

TEST_F(Conversion, EpochSpreadOverFramesIsWrittenOnceAndWhole) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 25; ++i) {
    const uint32_t ms = 86400000u + static_cast<uint32_t>(i) * 1000u;
    // Two frames carry the same time, one with satellites 1 to 6 and the other with 7 to 12. The
    // writer must hold an epoch back until a new time arrives.
    for (uint16_t first : {1, 7}) {
      std::vector<RangeObsSpec> obs;
      for (uint16_t prn = first; prn < first + 6; ++prn) {
        RangeObsSpec o;
        o.prn = prn;
        o.status = StatusWord(0, 0);
        obs.push_back(o);
      }
      Append(bytes, RangeFrame(2300, ms, obs));
    }
  }
  const std::string source = (dir / "split.dat").string();
  WriteBytes(source, bytes);
  ASSERT_EQ(Run({source, out}), 0);
  const std::string text = ReadFile(out + "/split.24o");
  const LintReport lint = LintObservationFile(text);
  EXPECT_TRUE(lint.problems.empty());
  // Writing each frame as an epoch of its own would give 50 here, with six satellites each.
  EXPECT_EQ(lint.epochs, 25);
  size_t epochLines = 0;
  for (const std::string& line : SplitLines(text)) {
    if (line.rfind("> ", 0) == 0) {
      ++epochLines;
      EXPECT_EQ(line.substr(32, 3), " 12") << line;
    }
  }
  EXPECT_EQ(epochLines, 25u);
}

std::vector<uint8_t> GpsRangeEpoch(uint16_t week, uint32_t ms) {
  std::vector<RangeObsSpec> obs;
  for (uint16_t prn : {3, 12}) {
    RangeObsSpec o;
    o.prn = prn;
    o.status = StatusWord(0, 0);
    obs.push_back(o);
  }
  return RangeFrame(week, ms, obs);
}

// A GPS ephemeris (message 7) whose clock bias is the given value.
std::vector<uint8_t> GpsEphemerisFrame(uint32_t prn, double af0) {
  LogFrameBuilder eph(7, 2300, 86400000);
  // The values sit at fixed byte offsets: those up to the semi-major axis fill 48 bytes, zeros
  // lead to the clock bias at 180, and more zeros to the last number at 216. A field added here
  // must be taken off the following run of zeros.
  eph.U32(prn).F64(86400).U32(0).U32(10).U32(10).U32(2300).U32(2300).F64(93600);
  eph.F64(26560000.0).Zeros(180 - 48).F64(af0).Zeros(216 - 188).F64(4.0);
  return eph.Build();
}

// Values no orbit has would push a navigation line past its columns: such a record is left
// out of every file and counted; ionosphere coefficients likewise keep the header's lines.
TEST_F(Conversion, NavigationValuesBeyondTheirFieldsAreLeftOutAndCounted) {
  std::vector<uint8_t> bytes = GpsRangeEpoch(2300, 86400000);
  Append(bytes, GpsEphemerisFrame(12, 1.5e-4));
  for (uint32_t prn = 13; prn <= 16; ++prn) {
    // The second value still has a two-digit exponent as 0.99999999999999E+99, but rounded to 12
    // digits it becomes 0.1E+100, one character too wide. A check of the size before rounding
    // would let it through.
    const double bad[] = {1e100, 9.9999999999999e98, std::nan(""), -HUGE_VAL};
    Append(bytes, GpsEphemerisFrame(prn, bad[prn - 13]));
  }
  LogFrameBuilder ion(8, 2300, 86400000);
  // One coefficient that is not a number is enough to leave out the whole set.
  ion.F64(std::nan("")).Zeros(7 * 8 + 32).U32(18).Zeros(8);
  Append(bytes, ion.Build());
  Append(bytes, GpsRangeEpoch(2300, 86401000));
  const std::string source = (dir / "nav.dat").string();
  WriteBytes(source, bytes);
  for (const double version : {3.02, 2.10}) {
    SCOPED_TRACE(version);
    // Both versions write the same file names, so the folder is emptied to keep results of the
    // first round out of the second.
    fs::remove_all(out);
    fs::create_directories(out);
    const ConversionResult result = Convert(source, "nav", version);
    ASSERT_EQ(result.code, 0) << result.message;
    const std::string nav = ReadFile(out + "/nav.24n");
    for (const std::string& problem : LintColumns(nav)) ADD_FAILURE() << problem;
    // Version 3 puts the system letter before the satellite number; a version 2 GPS file has the
    // number alone.
    EXPECT_NE(nav.find(version > 3 ? "\nG12 " : "\n12 "), std::string::npos) << nav;
    for (const char* other : {"G13", "G14", "G15", "G16", "\n13 ", "\n14 ", "\n15 ", "\n16 "})
      EXPECT_EQ(nav.find(other), std::string::npos) << other;
    EXPECT_EQ(nav.find("nan"), std::string::npos);
    // The ionosphere lines have a different label in each version, so both are looked for.
    EXPECT_EQ(nav.find("ION ALPHA"), std::string::npos);
    EXPECT_EQ(nav.find("GPSA"), std::string::npos);
    ASSERT_EQ(result.notes.size(), 1u);
    // The four ephemerides are those of satellites 13 to 16; the good one of satellite 12 is not
    // counted.
    EXPECT_EQ(result.notes[0].rfind("4 ephemerides and 1 ionosphere message with", 0), 0u)
        << result.notes[0];
  }
}

// Epochs 14 days apart: INTERVAL cannot hold 1209601 s, and the record is optional.
TEST_F(Conversion, AnIntervalBeyondItsFieldIsNotWritten) {
  std::vector<uint8_t> bytes = GpsRangeEpoch(2300, 86400000);
  // Two weeks and one second later: 14 * 86400 + 1 = 1209601. With three decimals that takes 11
  // characters, one more than the field has.
  Append(bytes, GpsRangeEpoch(2302, 86401000));
  const std::string source = (dir / "far.dat").string();
  WriteBytes(source, bytes);
  for (const double version : {3.02, 2.10}) {
    SCOPED_TRACE(version);
    ASSERT_EQ(Convert(source, "far", version).code, 0);
    const std::string obs = ReadFile(out + "/far.24o");
    const LintReport lint = LintObservationFile(obs);
    for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
    for (const std::string& problem : LintColumns(obs)) ADD_FAILURE() << problem;
    EXPECT_EQ(lint.epochs, 2);
    EXPECT_EQ(obs.find("INTERVAL"), std::string::npos);
    EXPECT_NE(
        obs.find("  2024     2    19     0     0    1.0000000     GPS         TIME OF LAST OBS"),
        std::string::npos);
  }
}

// A week that dates an epoch beyond the calendar's years (2694) is refused like any corrupt
// time, from a receiver log as from any other source, and counted.
TEST_F(Conversion, EpochsOutsideTheCalendarYearsAreRefusedAndCounted) {
  // An impossible date comes first, so it would show if it could set the year in the file names.
  // The others alternate with good epochs.
  std::vector<uint8_t> bytes = GpsRangeEpoch(37300, 1000);
  Append(bytes, GpsRangeEpoch(2300, 86400000));
  Append(bytes, GpsRangeEpoch(37300, 2000));
  Append(bytes, GpsRangeEpoch(2300, 86401000));
  Append(bytes, MarkTimeFrame(37300, 3000, 3.0));
  const std::string source = (dir / "far.dat").string();
  WriteBytes(source, bytes);
  const ConversionResult result = Convert(source, "far");
  ASSERT_EQ(result.code, 0) << result.message;
  EXPECT_EQ(result.epochsWritten, 2);
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"far.24o"});
  ASSERT_EQ(result.notes.size(), 1u);
  // Two epochs and one mark make the three.
  EXPECT_EQ(result.notes[0],
            "3 epochs and marks dated outside the years 1981 to 2200 were left out.");
  EXPECT_EQ(ReadFile(out + "/far.24o").find("Manual Event"), std::string::npos);
}

}  // namespace

namespace {

// The README says what Obsmill leaves out, so a user learns it before a file surprises them.
TEST(ObsmillReadme, NamesWhatObsmillLeavesOut) {
  std::string readme;
  // Line breaks are the README's layout, not its words.
  for (const char c : ReadFile(std::string(ZELMOR_FIXTURES) + "/../../README.md")) {
    const char blank = c == '\n' ? ' ' : c;
    // A blank is added only after a non-blank, so a phrase broken over two indented lines still
    // matches: "keeps the", a line break and "first" become "keeps the first".
    if (blank != ' ' || readme.empty() || readme.back() != ' ') readme += blank;
  }
  // An empty text fails once here instead of once for every phrase.
  ASSERT_FALSE(readme.empty());
  // The phrases must appear word for word, so rewording a limit in the README means changing it
  // here too.
  for (const char* limit :
       {"a Galileo satellite keeps the first three it tracks of E1, E5a, E5b and E6B",
        "C/N0 finer than whole dB-Hz, from every source",
        "while the QZSS ephemerides of every receiver log's message 1336 are written",
        "a receiver log's raw QZSS subframes (message 1330)",
        "the RXM-RAW and RXM-SFRB messages of older receivers are not read",
        "RINEX 2 keeps one signal per band",
        "an RTCM 3 recording only when a receiver log of the same session",
        "every station after the first", "the second form of the Galileo ephemeris (message 1122)",
        "dated outside the years 1981 to 2200",
        "the run says that the file holds ASCII logs, which are not read"})
    EXPECT_NE(readme.find(limit), std::string::npos) << limit;
}

}  // namespace
