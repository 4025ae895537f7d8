/*
 * Exercises the processing chain from its parts up to whole runs. The first tests drive the list
 * file, the reading of the post-processor's output, the emptying of folders and the classing of
 * converted files, each alone. The fixture then runs the chain against small shell scripts that
 * log their arguments to one shared file, so a test can check which programs ran, in which order
 * and with what. What the chain wrote, the labels it reported and its failure text are compared
 * after the run returns. Repeated setup restores programs and recordings but not that log, the
 * labels or the option flags.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "phototagger/ListFile.h"
#include "phototagger/NavigationFiles.h"
#include "phototagger/PostProcessorOutput.h"
#include "phototagger/ProcessChain.h"
#include "phototagger/PurgeDirectory.h"
#include "tests/common/RinexFirstLines.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(ListFile, LinesInTheirOrderWithTheTypedBasePosition) {
  ListFileContents list;
  list.roverObservation = "/w/x.19o";
  list.baseObservation = "/w/base.19o";
  // The typed position follows the base path's closing quote on the same line, each number with
  // eight decimals: 22.5 becomes 22.50000000.
  list.basePosition = BasePosition{22.5, 113.25, 50};
  list.navigationG = "/w/x.19g";
  list.trackPath = "/w/workingtemp/result.nmea";
  list.resultPath = "/w/workingtemp/result.ppk";
  EXPECT_EQ(
      *FormatListFile(list),
      "\"/w/x.19o\"\r\n\"/w/base.19o\" 22.50000000 113.25000000 50.00000000\r\n\"/w/x.19g\"\r\n"
      "\"/w/workingtemp/result.nmea\"\r\n\"/w/workingtemp/"
      "result.ppk\"\r\n[set]\r\nnavsys=37\r\nnfreq=2\r\n"
      "gpsmodear=3\r\nglomodear=0\r\nbdsmodear=1\r\n");
  // Paths are enclosed in double quotes, so one inside a path would end it early. A single bad
  // path makes the whole result empty; no partial list comes back.
  list.navigationG = "/w/a\"b.19g";
  EXPECT_FALSE(FormatListFile(list));
}

TEST(ListFile, PathsThatWouldBreakTheFileAreRefused) {
  // The last path is a slash plus kMaxListedPathLength letters, one character over the limit. The
  // path of exactly that length below is accepted, which fixes the limit as inclusive.
  for (const std::string& bad : std::vector<std::string>{
           "/w/a\"b", "/w/a\nb", "/w/a\rb", "/" + std::string(kMaxListedPathLength, 'a')})
    EXPECT_TRUE(ListFilePathProblem(bad)) << bad;
  // Spaces, equals signs, commas and apostrophes need no refusal, because only the double quotes
  // delimit a path.
  EXPECT_FALSE(ListFilePathProblem("/w/a b=c,d'e.dat"));
  EXPECT_FALSE(ListFilePathProblem(std::string(kMaxListedPathLength, 'a')));
}

TEST(PostProcessorOutput, CrLinesAreShownUntilTheMarker) {
  // For each byte sequence: the lines Feed handed back, in order, then what LastLine and Finished
  // report once all the bytes are in.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> shown;
    std::string last;
    bool finished;
  };
  // In the first case the CR completes "a", and the LF after it must not become part of "b". The
  // marker is neither shown nor remembered, so the last line stays "b", and "after" is dropped. An
  // LF alone shows nothing, yet it does end a marker line.
  const Case cases[] = {
      {"CR LF, CR, marker", "a\r\nb\rProgram finished\rafter\r", {"a", "b"}, "b", true},
      {"LF lines are not shown", "a\nb\n", {}, "", false},
      {"marker in any case, LF ended", "x\rPROGRAM FINISHED\ny\r", {"x"}, "x", true},
      {"no marker", "one\rtwo\r", {"one", "two"}, "two", false},
      {"empty lines are not remembered", "one\r\r\r", {"one"}, "one", false},
  };
  for (const Case& c : cases) {
    PostProcessorOutput output;
    std::vector<std::string> shown;
    // Fed byte by byte, a line comes back only from the call whose byte completes it; the other
    // calls return nothing.
    for (char byte : c.bytes)
      if (auto line = output.Feed(byte)) shown.push_back(*line);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(output.LastLine(), c.last) << c.name;
    EXPECT_EQ(output.Finished(), c.finished) << c.name;
  }
}

TEST(PurgeDirectory, EmptiesTheTreeAndNeverFollowsALink) {
  TempFolder outside;
  outside.Write("keep.txt", "precious");
  TempFolder tree;
  fs::create_directories(tree / "RINEX/BASE");
  tree.Write("RINEX/BASE/a.19o", "x");
  tree.Write("config.ini", "x");
  // Both links lead to a folder outside the tree. A purge that walked through the first or deleted
  // the target of the second would lose keep.txt.
  fs::create_directory_symlink(outside.Path(), tree / "RINEX/link");
  fs::create_symlink(outside / "keep.txt", tree / "file-link");
  // With false the files and links go but the folders stay; with true, as in the later call, the
  // folders go too, the named one included.
  EXPECT_TRUE(PurgeDirectory(tree.Path(), false));
  EXPECT_EQ(outside.Read("keep.txt"), "precious");
  EXPECT_TRUE(fs::is_directory(tree / "RINEX/BASE"));
  EXPECT_FALSE(fs::exists(tree / "RINEX/BASE/a.19o"));
  // symlink_status looks at the link itself. A plain exists follows it, and would report a link
  // left dangling as absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "RINEX/link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "file-link")));
  EXPECT_TRUE(PurgeDirectory(tree / "RINEX", true));
  EXPECT_FALSE(fs::exists(tree / "RINEX"));
}

// Obsmill's output folder classed by what each file holds: the observation file whatever its
// case or extension (one ending in 'o' first), its navigation files by their systems.
TEST(ConvertedFiles, AreClassedByWhatTheyHold) {
  TempFolder upper;
  const std::string observation = upper.Write("ST01.19O", fixture::kObservationLine);
  const std::string gps = upper.Write("ST01.19N", fixture::kGpsNavigationLine);
  const std::string glonass = upper.Write("ST01.19G", fixture::kGlonassNavigationLine);
  upper.Write("ST01.19P", fixture::kMixedNavigationLine);
  // The letter alone is not enough: this name suits a BeiDou file, but its content does not, so
  // the slot for c stays empty.
  upper.Write("ST01.19C", "not navigation data");
  upper.Write("ST01.pos", "positions");
  const ConvertedFiles files = FindConvertedFiles(upper.Path(), false);
  EXPECT_EQ(files.observation, observation);
  EXPECT_EQ(files.navigation.n, gps);  // the GPS file by its letter before the mixed one
  EXPECT_EQ(files.navigation.g, glonass);
  EXPECT_EQ(files.navigation.c, "");

  TempFolder converter;
  const std::string obs = converter.Write("rover.obs", fixture::kObservationLine);
  const std::string nav = converter.Write("rover.nav", fixture::kMixedNavigationLine);
  // Ends in 'o' but holds no observation data, so it must lose to rover.obs. The preference for
  // that ending counts only among files whose content fits.
  converter.Write("rover.19o", "not observation data");
  const ConvertedFiles named = FindConvertedFiles(converter.Path(), true);
  EXPECT_EQ(named.observation, obs);
  EXPECT_EQ(named.navigation.n, nav);

  TempFolder empty;
  // A lone "o" is no observation header, and finding nothing is reported as an empty path.
  empty.Write("x.19o", "o");
  EXPECT_EQ(FindConvertedFiles(empty.Path(), true).observation, "");
}

class RecordingLabels : public IChainReport {
 public:
  void Label(const std::string& text) override { labels.push_back(text); }
  std::vector<std::string> labels;
};

// Stand-in programs that record their arguments and play a chosen part.
class ChainStubs : public testing::Test {
 protected:
  // Writes an executable shell script that first appends its arguments, joined by spaces, as one
  // line to the shared "calls" file, then runs the body. Appending keeps the calls of different
  // programs in the order they were made. The body's last command sets the exit status.
  std::string Stub(const std::string& name, const std::string& body) {
    const std::string path =
        programs_.Write(name, "#!/bin/sh\necho \"$@\" >> " + programs_.File("calls") + "\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // Tests also call this in mid-test to put back working programs and plain recordings. It leaves
  // baseIsRinex, roverIsRinex, the base position, the recorded labels and the call log as they
  // were.
  void SetUp() override {
    inputs_.workingFolder = work_.Path();
    inputs_.baseFile = work_.Write("base.dat", "b");
    inputs_.roverFile = work_.Write("rover.dat", "r");
    // Obsmill writes into its second argument; the rover run also writes navigation files.
    programs.obsmill = Stub(
        "obsmill", fixture::WriteIntoSecondArgument({{"st.19o", fixture::kObservationLine},
                                                     {"st.19n", fixture::kGpsNavigationLine},
                                                     {"st.19c", fixture::kBeiDouNavigationLine}}));
    programs.postProcessor = Stub("rtk", "printf 'reading\\r\\nsolving\\rProgram finished\\r'\n");
    programs.epochfit = Stub("epochfit", "exit 0\n");
  }
  ChainOutcome Run() { return RunProcessChain(inputs_, programs, RtkOptionTexts{}, labels_); }
  // The log exists only after a stub has run; tests that expect no calls rely on an absent file
  // reading as empty text.
  std::string Calls() { return programs_.Read("calls"); }

  TempFolder programs_;
  TempFolder work_;
  ChainInputs inputs_;
  ChainPrograms programs;
  RecordingLabels labels_;
};

TEST_F(ChainStubs, RecordingsRunThroughObsmillThePostProcessorAndEpochfit) {
  inputs_.useBasePosition = true;
  inputs_.basePosition = {22.5, 113.25, 50};
  // A leftover of an earlier run; the chain must empty workingtemp before it fills it.
  work_.Write("workingtemp/old-file", "stale");
  const ChainOutcome outcome = Run();
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  const std::string w = work_ / "workingtemp";
  // One line per call: Obsmill for the base, which also gets the rover file and the typed
  // position, Obsmill for the rover with two arguments only, then the post-processor and Epochfit,
  // each with the list file.
  EXPECT_EQ(Calls(), inputs_.baseFile + " " + w + "/RINEX/BASE " + inputs_.roverFile +
                         " 22.50000000 113.25000000 50.00000000\n" + inputs_.roverFile + " " + w +
                         "/RINEX/ROVER\n" + w + "/config.ini\n" + w + "/config.ini\n");
  EXPECT_FALSE(fs::exists(w + "/old-file"));
  // The base was converted, so the typed position went to Obsmill and does not follow the base
  // path here. Navigation files come from the rover's folder; with no GLONASS file there is no
  // line for one.
  const std::string expected = "\"" + w + "/RINEX/ROVER/st.19o\"\r\n\"" + w +
                               "/RINEX/BASE/st.19o\"\r\n\"" + w + "/RINEX/ROVER/st.19n\"\r\n\"" +
                               w + "/RINEX/ROVER/st.19c\"\r\n\"" + w + "/result.nmea\"\r\n";
  EXPECT_EQ(work_.Read("workingtemp/config.ini").substr(0, expected.size()), expected);
  EXPECT_EQ(labels_.labels,
            (std::vector<std::string>{"Begin Base RINEX convert", "Begin Rover RINEX convert",
                                      "Begin Rtklib convert", "reading", "solving",
                                      "Begin Epochfit convert"}));
}

TEST_F(ChainStubs, EachFailureStopsTheChainWithItsText) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* failure;
  };
  const Case cases[] = {
      {"obsmill missing", [&] { programs.obsmill = programs_ / "none"; },
       "Failed to start Obsmill"},
      {"obsmill fails", [&] { programs.obsmill = Stub("obsmill-fails", "exit 1\n"); },
       "Failed to Rinex convert"},
      {"obsmill fails with its reason",
       [&] {
         // The reason comes from the error stream without its "obsmill: " prefix; "working" on
         // standard output stays out of the message.
         programs.obsmill = Stub("obsmill-says",
                                 "echo 'working'; echo 'obsmill: No observation epoch with a known "
                                 "GPS week.' >&2; exit 1\n");
       },
       "Failed to Rinex convert: No observation epoch with a known GPS week."},
      {"no base observation", [&] { programs.obsmill = Stub("obsmill-empty", "exit 0\n"); },
       "The base data is invalid."},
      {"post-processor missing", [&] { programs.postProcessor = programs_ / "none"; },
       "Failed to start rtklib2.4.3.exe"},
      {"post-processor fails",
       [&] { programs.postProcessor = Stub("rtk-fails", "printf 'x\\rno solution\\r'; exit 1\n"); },
       "no solution"},
      {"post-processor fails silently",
       [&] { programs.postProcessor = Stub("rtk-silent", "exit 2\n"); },
       "rtklib2.4.3.exe ended early with exit code 2"},
      {"post-processor killed",
       [&] {
         // The shell kills itself after showing a line. A plain failure reports its last line, as
         // "no solution" above, but for a death by signal that progress line explains nothing, so
         // the signal is named instead.
         programs.postProcessor = Stub("rtk-killed", "printf 'processing : Q=1\r'; kill -9 $$\n");
       },
       "rtklib2.4.3.exe ended early, killed by signal 9"},
      {"epochfit missing", [&] { programs.epochfit = programs_ / "none"; },
       "Failed to start Epochfit"},
      {"epochfit fails", [&] { programs.epochfit = Stub("epochfit-fails", "exit 1\n"); },
       "Failed to Interpolation."},
  };
  for (const Case& c : cases) {
    // Undoes the previous case. Without it the missing Obsmill of the first case would stop every
    // later one before its own step.
    SetUp();
    c.arrange();
    const ChainOutcome outcome = Run();
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.failure, c.failure) << c.name;
  }
}

// Builds a minimal RINEX 3 observation file: a header with one GPS observation type, then one
// satellite per epoch. Header labels start at column 61, so the spacing matters. Epoch texts go in
// unchecked, which lets tests pass impossible times.
std::string RinexWithEpochs(const std::vector<std::string>& epochs) {
  std::string text =
      "     3.02           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"
      "G    1 C1C                                                  SYS / # / OBS TYPES \n"
      "                                                            END OF HEADER       \n";
  for (const std::string& epoch : epochs) text += "> " + epoch + "  0  1\nG01  20000000.000\n";
  return text;
}

TEST_F(ChainStubs, AnUnwritableFolderAndRecordingsOfDifferentTimesAreSaidBeforeTheyFail) {
  inputs_.workingFolder = work_.Write("a-file", "x");  // nothing can be made below it
  EXPECT_EQ(Run().failure, "The working folder " + inputs_.workingFolder + " cannot be written.");
  EXPECT_EQ(ProcessingFoldersWriteProblem(inputs_.workingFolder),
            "The working folder " + inputs_.workingFolder + " cannot be written.");
  EXPECT_EQ(ProcessingFoldersWriteProblem(work_.Path()), std::nullopt);
  EXPECT_EQ(Calls(), "");  // nothing was started

  SetUp();
  inputs_.baseIsRinex = true;
  inputs_.roverIsRinex = true;
  // The times of day overlap but the dates are a day apart, so comparing clock times alone would
  // miss it.
  inputs_.baseFile = work_.Write(
      "base.13o", RinexWithEpochs({"2013 10 08 16 07 21.0000000", "2013 10 08 17 00 00.0000000"}));
  inputs_.roverFile = work_.Write(
      "x.13o", RinexWithEpochs({"2013 10 09 16 07 21.0000000", "2013 10 09 16 30 00.0000000"}));
  EXPECT_EQ(Run().failure,
            "The base and the rover recordings do not overlap in time: the base runs from "
            "2013/10/08 16:07:21 to 2013/10/08 17:00:00, the rover from 2013/10/09 16:07:21 to "
            "2013/10/09 16:30:00 (GPS time).");
  EXPECT_EQ(Calls(), "");
  // Now the base ends at 16:10:00 and the rover starts at 16:07:21 the same day. An overlap of 2
  // min 39 s is enough to run.
  inputs_.baseFile = work_.Write(
      "base.13o", RinexWithEpochs({"2013 10 09 16 00 00.0000000", "2013 10 09 16 10 00.0000000"}));
  EXPECT_TRUE(Run().ok);
}

// An epoch time that no calendar has dates nothing: the message never prints one, and the span
// is that of the real times around it.
TEST_F(ChainStubs, TheOverlapMessageShowsOnlyTimesTheCalendarHas) {
  inputs_.baseIsRinex = true;
  inputs_.roverIsRinex = true;
  // February 30 and hour 25 do not exist, leaving 12:00 to 13:00. Rolled over into March, the
  // former would stretch the base past the rover's start and hide the gap.
  inputs_.baseFile = work_.Write(
      "base.23o", RinexWithEpochs({"2023 02 27 12 00 00.0000000", "2023 02 30 12 00 00.0000000",
                                   "2023 02 27 25 00 00.0000000", "2023 02 27 13 00 00.0000000"}));
  // Second -5, minute 61 and second 75 are passed over. Taken as a time on the 26th, the first
  // would start the rover before the base, and the two would seem to overlap.
  inputs_.roverFile = work_.Write(
      "x.23o", RinexWithEpochs({"2023 02 26 23 59 -5.0000000", "2023 02 28 12 00 00.0000000",
                                "2023 02 28 12 61 00.0000000", "2023 02 28 12 30 75.0000000",
                                "2023 02 28 13 00 00.0000000"}));
  EXPECT_EQ(Run().failure,
            "The base and the rover recordings do not overlap in time: the base runs from "
            "2023/02/27 12:00:00 to 2023/02/27 13:00:00, the rover from 2023/02/28 12:00:00 to "
            "2023/02/28 13:00:00 (GPS time).");
  EXPECT_EQ(Calls(), "");
}

// Stops the chain when the child shows a given line, as a person's Cancel would.
class StoppingLabels : public IChainReport {
 public:
  StoppingLabels(ChainStop& stop, std::string at) : stop_(stop), at_(std::move(at)) {}
  void Label(const std::string& text) override {
    // Runs inside the chain's own report call, so the stop arrives while the child is still alive.
    // The text must match exactly.
    if (text == at_) stop_.Stop();
  }

 private:
  ChainStop& stop_;
  std::string at_;
};

// Reads the third field of the Linux process status, the state. A missing file means the process
// has ended and been reaped; Z means it has ended but not been reaped, which counts as gone too.
// Splitting at spaces works because the program name, sleep, has none.
bool Gone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string field;
  for (int k = 0; k < 3 && stat >> field; ++k) {
  }
  return !stat || field == "Z";
}

// A hung post-processor and the program it started end at the stop, and the chain says so.
TEST_F(ChainStubs, AStopEndsTheHungChildWithItsChildren) {
  // The child's process number is written before "hung" is printed, so it is on disk when that
  // line triggers the stop. The wait keeps the shell itself hanging.
  programs.postProcessor = Stub("rtk-hung", "sleep 300 &\necho $! > " + programs_.File("child") +
                                                "\nprintf 'hung\\r'\nwait\n");
  ChainStop stop;
  StoppingLabels labels(stop, "hung");
  const ChainOutcome outcome = RunProcessChain(inputs_, programs, RtkOptionTexts{}, labels, &stop);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.failure,
            "RUN was cancelled. Done before: the base converted to RINEX, the rover converted to "
            "RINEX. The recordings and the pictures are unchanged.");
  // The kill reaches the group's other members in their own time.
  const std::string child = std::to_string(std::stol(programs_.Read("child")));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Gone(child) && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_TRUE(Gone(child));
  EXPECT_EQ(work_.Read("rover.dat"), "r");
  // The post-processor and Epochfit get the same argument, so two such lines in a row would mean
  // both ran.
  EXPECT_EQ(Calls().find("config.ini\n" + work_.File("workingtemp/config.ini")),
            std::string::npos);  // Epochfit never ran
}

TEST_F(ChainStubs, RinexRecordingsGoStraightToTheListAndOutputAfterTheMarkerIsDrained) {
  inputs_.baseIsRinex = true;
  inputs_.roverIsRinex = true;
  inputs_.baseFile = work_.Write("base.19o", "o");
  // A file without any epoch gives no time span to compare, and the chain goes on.
  inputs_.roverFile = work_.Write("x.19o", "o");
  inputs_.navigationG = work_.Write("x.19g", "g");
  inputs_.useBasePosition = true;
  inputs_.basePosition = {22.5, 113.25, 50};
  // 256 KiB after the marker: more than a pipe holds, so a reader that stopped at the marker
  // would leave the child blocked and the chain waiting for ever.
  programs.postProcessor =
      Stub("rtk-chatty",
           "printf 'Program finished\\r'\nhead -c 262144 /dev/zero | tr '\\0' 'x'\nexit 0\n");
  const ChainOutcome outcome = Run();
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  const std::string list = work_.Read("workingtemp/config.ini");
  // With no conversion, the typed position stands behind the base path in the list, and the
  // navigation file is the one given in the inputs.
  const std::string expected = "\"" + inputs_.roverFile + "\"\r\n\"" + inputs_.baseFile +
                               "\" 22.50000000 113.25000000 50.00000000\r\n\"" +
                               inputs_.navigationG + "\"\r\n";
  EXPECT_EQ(list.substr(0, expected.size()), expected);
  EXPECT_EQ(Calls().find(inputs_.baseFile), std::string::npos);  // Obsmill was not run
}

}  // namespace
