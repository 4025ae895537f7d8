#include "platform/ReplacingFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

TEST(ReplacingFile, TheFinalNameAppearsOnlyWhenCommitted) {
  TempFolder folder;
  const std::string path = folder.Write("result.txt", "old result\n");
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    file.Stream() << "new result\n";
    EXPECT_EQ(ReadFile(path), "old result\n");
    EXPECT_TRUE(fs::exists(platform::ReplacingFile::TemporaryPath(path)));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFile(path), "new result\n");
  EXPECT_FALSE(fs::exists(platform::ReplacingFile::TemporaryPath(path)));
}

TEST(ReplacingFile, AnAbandonedFileLeavesTheOldOneAndNoTemporary) {
  TempFolder folder;
  const std::string path = folder.Write("result.txt", "old result\n");
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    file.Stream() << "half a res";
  }
  EXPECT_EQ(ReadFile(path), "old result\n");
  EXPECT_FALSE(fs::exists(platform::ReplacingFile::TemporaryPath(path)));
}

TEST(ReplacingFile, RefusesAnEmptyPathAndAFolderThatIsNotThere) {
  TempFolder folder;
  platform::ReplacingFile file;
  EXPECT_FALSE(file.Open(""));
  EXPECT_FALSE(file.Open(folder.File("missing/result.txt")));
  EXPECT_FALSE(file.Commit());
}
