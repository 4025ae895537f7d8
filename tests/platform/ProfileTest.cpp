#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/common/TempFolder.h"

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileSection;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

struct ReadCase {
  const char* name;
  const char* contents;  // nullptr: no file at all
  const char* section;
  const char* key;
  const char* defaultValue;
  std::size_t bufferLength;
  const char* expected;
};

const ReadCase kReadCases[] = {
    {"MissingFile", nullptr, "OPTIONS", "OUTPUT", "c:\\ZelmorData\\", 260, "c:\\ZelmorData\\"},
    {"MissingSection", "[OTHER]\nOUTPUT=x\n", "OPTIONS", "OUTPUT", "dflt", 260, "dflt"},
    {"MissingKey", "[OPTIONS]\nDL=x\n", "OPTIONS", "OUTPUT", "dflt", 260, "dflt"},
    {"SectionAndKeyIgnoreCase", "[Options]\nOutPut=/data\n", "OPTIONS", "output", "", 260, "/data"},
    {"CrLfFile", "[OPTIONS]\r\nOUTPUT=/data\r\nDL=/dl\r\n", "OPTIONS", "OUTPUT", "", 260, "/data"},
    {"DuplicateKeyFirstWins", "[S]\nk=first\nk=second\n", "S", "k", "", 260, "first"},
    {"DuplicateSectionFirstWins", "[S]\na=1\n[S]\nb=2\n", "S", "b", "none", 260, "none"},
    {"BlanksAroundEqualsTrimmed", "[S]\n  k  =  two words here \t\n", "S", "k", "", 260,
     "two words here"},
    {"OnePairOfDoubleQuotesStripped", "[S]\nk=\"  a \"b\" c  \"\n", "S", "k", "", 260,
     "  a \"b\" c  "},
    {"SingleQuotesStripped", "[S]\nk='x y'\n", "S", "k", "", 260, "x y"},
    {"OnlyOnePairStripped", "[S]\nk=\"\"q\"\"\n", "S", "k", "", 260, "\"q\""},
    {"UnmatchedQuotesKept", "[S]\nk=\"abc'\n", "S", "k", "", 260, "\"abc'"},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "", 260, "\""},
    {"CommentLineIgnored", "[S]\n; k=commented\n;k=also\n", "S", "k", "dflt", 260, "dflt"},
    {"SemicolonInValueKept", "[S]\nk=a;b\n", "S", "k", "", 260, "a;b"},
    {"EqualsInValueKept", "[S]\nurl=http://h/?a=b\n", "S", "url", "", 260, "http://h/?a=b"},
    {"BlanksInSectionHeader", "[ S ]\nk=v\n", "S", "k", "", 260, "v"},
    {"KeyBeforeAnySectionIgnored", "k=v\n[S]\n", "S", "k", "dflt", 260, "dflt"},
    {"EmptyValueIsNotDefault", "[S]\nk=\n", "S", "k", "dflt", 260, ""},
    {"CutToBufferLengthMinusOne", "[S]\nk=#FD00FAFF\n", "S", "k", "", 8, "#FD00FA"},
    {"DefaultCutToo", nullptr, "S", "k", "abcdef", 4, "abc"},
    {"BufferOfOneGivesEmpty", "[S]\nk=v\n", "S", "k", "", 1, ""},
    {"DefaultTrailingBlanksDropped", nullptr, "S", "k", "abc  ", 260, "abc"},
    {"NoFinalNewline", "[S]\nk=last", "S", "k", "", 260, "last"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "", 260, "v"},
    {"BlanksAroundAskedNamesIgnored", "[S]\nk=v\n", " S ", " k ", "", 260, "v"},
    {"CutNeverSplitsACharacter", "[S]\nk=/home/j\xC3\xBCrgen\n", "S", "k", "", 9, "/home/j"},
    {"CutAfterAWholeCharacter", "[S]\nk=/home/j\xC3\xBCrgen\n", "S", "k", "", 10,
     "/home/j\xC3\xBC"},
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesValueOrDefault) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  if (c.contents) folder.Write("zelmor.ini", c.contents);
  EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultValue, c.bufferLength,
                                    folder.File("zelmor.ini")),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadInt, DecimalPrefixOrDefault) {
  TempFolder folder;
  folder.Write("a.ini",
               "[OPTIONS]\nOUTPUTLIMIT=50000\nNEG=-5\nPREFIX=12abc\nTEXT=abc\nEMPTY=\n"
               "HUGE=99999999999\nHEX=0x10\n");
  const std::string path = folder.File("a.ini");
  EXPECT_EQ(GetPrivateProfileInt("options", "OUTPUTLIMIT", 1, path), 50000);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "NEG", 1, path), -5);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "PREFIX", 1, path), 12);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "TEXT", 1, path), 0);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "EMPTY", 7, path), 7);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "MISSING", 8, path), 8);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "HUGE", 0, path), 2147483647);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "HEX", 1, path), 0);
  EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "OUTPUTLIMIT", 9, folder.File("none.ini")), 9);
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file yet
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

const WriteCase kWriteCases[] = {
    {"CreatesMissingFile", nullptr, "OPTIONS", "DL", "/dl", "[OPTIONS]\nDL=/dl\n"},
    {"ReplacesValueKeepsEverythingElse",
     "; settings\n[OPTIONS]\n  OUTPUT = /old  \nDL=/dl\n\n[ENVIROMENT]\nGOOGLEURL=x\n", "OPTIONS",
     "OUTPUT", "/new", "; settings\n[OPTIONS]\nOUTPUT=/new\nDL=/dl\n\n[ENVIROMENT]\nGOOGLEURL=x\n"},
    {"KeepsKeySpellingWhenMatchedWithoutCase", "[Options]\nOutPut=/old\n", "OPTIONS", "OUTPUT",
     "/new", "[Options]\nOutPut=/new\n"},
    {"ReplacesFirstOfDuplicates", "[S]\nk=1\nk=2\n", "S", "k", "3", "[S]\nk=3\nk=2\n"},
    {"AddsKeyAfterLastEntryOfSection", "[A]\nx=1\n; note\n\n[B]\ny=2\n", "a", "z", "9",
     "[A]\nx=1\n; note\nz=9\n\n[B]\ny=2\n"},
    {"AddsKeyToEmptySectionAtEnd", "[A]", "A", "k", "v", "[A]\nk=v\n"},
    {"AddsSectionAtEnd", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
    {"AddsNewlineBeforeNewSection", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
    {"CrLfKeptOnReplace", "[A]\r\nx=1\r\ny=2\r\n", "A", "x", "5", "[A]\r\nx=5\r\ny=2\r\n"},
    {"CrLfUsedForNewKey", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "k", "v",
     "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\n"},
    {"CrLfUsedForNewSection", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
    {"ValueWithBlanksAndQuotesWrittenAsGiven", "[A]\n", "A", "k", "\"a b\" c",
     "[A]\nk=\"a b\" c\n"},
};

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyThatKey) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  if (c.before) folder.Write("zelmor.ini", c.before);
  ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, folder.File("zelmor.ini")));
  EXPECT_EQ(folder.Read("zelmor.ini"), c.after);
  // Nothing but the file itself is left in the folder (no temporary file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWrite, RefusesTextsThatWouldBreakTheFile) {
  TempFolder folder;
  const std::string before = "[A]\nk=v\n";
  folder.Write("a.ini", before);
  const std::string path = folder.File("a.ini");
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "two\nlines", path));
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "cr\r", path));
  EXPECT_FALSE(WritePrivateProfileString("A", "a=b", "v", path));
  EXPECT_FALSE(WritePrivateProfileString("A", "", "v", path));
  EXPECT_FALSE(WritePrivateProfileString("A]x", "k", "v", path));
  EXPECT_EQ(folder.Read("a.ini"), before);
}

TEST(ProfileWrite, FailsWhenFolderIsMissing) {
  TempFolder folder;
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", folder.File("none/a.ini")));
}

TEST(ProfileWrite, ReadsBackWhatItWrote) {
  TempFolder folder;
  const std::string path = folder.File("a.ini");
  ASSERT_TRUE(
      WritePrivateProfileString("Position History", "T0", "2024/01/15 08:35:02 1 2 3", path));
  ASSERT_TRUE(WritePrivateProfileString("ENVIROMENT", "COLOR_GPS_BG", "#FD00FA", path));
  ASSERT_TRUE(WritePrivateProfileString("position history", "T1", "'quoted'", path));
  EXPECT_EQ(GetPrivateProfileString("Position History", "T0", "", 260, path),
            "2024/01/15 08:35:02 1 2 3");
  EXPECT_EQ(GetPrivateProfileString("ENVIROMENT", "COLOR_GPS_BG", "", 32, path), "#FD00FA");
  EXPECT_EQ(GetPrivateProfileString("Position History", "T1", "", 260, path), "quoted");
}

TEST(ProfileWrite, KeepsFileModeAndWritesThroughSymlink) {
  TempFolder folder;
  folder.Write("real.ini", "[A]\nk=1\n");
  std::filesystem::permissions(folder.File("real.ini"), std::filesystem::perms(0640));
  std::filesystem::create_symlink(folder.File("real.ini"), folder.File("link.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", folder.File("link.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.ini")));
  EXPECT_EQ(folder.Read("real.ini"), "[A]\nk=2\n");
  EXPECT_EQ(std::filesystem::status(folder.File("real.ini")).permissions(),
            std::filesystem::perms(0640));
}

TEST(ProfileWrite, ALinkToNothingGivesAnOrdinaryFileNotAWorldWritableOne) {
  TempFolder folder;
  std::filesystem::create_symlink(folder.File("gone.ini"), folder.File("link.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "1", folder.File("link.ini")));
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", 260, folder.File("link.ini")), "1");
  EXPECT_EQ(std::filesystem::status(folder.File("link.ini")).permissions(),
            std::filesystem::perms(0644));
}

TEST(ProfileWrite, ConcurrentWritersLoseNoKey) {
  TempFolder folder;
  const std::string path = folder.File("zelmor.ini");
  std::vector<std::thread> writers;
  for (int t = 0; t < 6; ++t) {
    writers.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        // Built piece by piece: g++ 12 at -O3 raises a false restrict warning on "K" + text.
        std::string section = "S";
        section += std::to_string(t % 2);
        std::string key = "K";
        key += std::to_string(t);
        key += '_';
        key += std::to_string(k);
        WritePrivateProfileString(section, key, std::to_string(k), path);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(
      GetPrivateProfileSection("S0", path).size() + GetPrivateProfileSection("S1", path).size(),
      120u);
}

TEST(ProfileSection, ListsKeysOnceInFileOrder) {
  TempFolder folder;
  folder.Write(
      "a.ini",
      "[MARKS1]\r\nLAT= 31.5\r\n;LNG=no\r\nLNG=\"121\"\r\nlat=dup\r\n[MARKS2]\r\nLAT=9\r\n");
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(GetPrivateProfileSection("marks1", folder.File("a.ini")),
            (Keys{{"LAT", "31.5"}, {"LNG", "121"}}));
  EXPECT_TRUE(GetPrivateProfileSection("MARKS3", folder.File("a.ini")).empty());
  EXPECT_TRUE(GetPrivateProfileSection("MARKS1", folder.File("none.ini")).empty());
}

}  // namespace
