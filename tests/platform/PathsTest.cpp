/*
 * Checks how the data, settings and program folders are found from environment variables and the
 * executable's place, and how paths are joined and file names judged. The folder tests set the
 * variables first and then compare the returned text, and where the data folder is concerned also
 * that it now exists. The other tests need no environment.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in its own process (ctest), so changing the environment stays local to it.
TEST(Paths, DataFolderFromZelmorDataIsCreated) {
  TempFolder folder;
  const std::string wanted = folder.File("deep/data");
  // The slash at the end must be gone from the result, and both missing levels, "deep" and "data",
  // must be created.
  setenv("ZELMOR_DATA", (wanted + "/").c_str(), 1);
  EXPECT_EQ(platform::DataFolder(), wanted);
  EXPECT_TRUE(fs::is_directory(wanted));
  EXPECT_EQ(platform::SettingsFilePath(), wanted + "/zelmor.ini");
  EXPECT_EQ(platform::WinIniPath(), wanted + "/win.ini");
}

TEST(Paths, DataFolderFallsBackToHome) {
  TempFolder folder;
  setenv("ZELMOR_DATA", "", 1);
  setenv("HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(platform::DataFolder(), folder.File("ZelmorData"));
  EXPECT_TRUE(fs::is_directory(folder.File("ZelmorData")));
}

TEST(Paths, AppDataFolderFromXdgOrHome) {
  setenv("HOME", "/home/someone", 1);
  // XDG_DATA_HOME wins while it is set; HOME counts only after it is removed.
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(platform::AppDataFolder(), "/xdg/data");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::AppDataFolder(), "/home/someone/.local/share");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolder) {
  // Both sides are made canonical, so a symbolic link or a ".." in either spelling does not
  // matter.
  EXPECT_EQ(fs::canonical(platform::ProgramFolder()), fs::canonical(ZELMOR_BIN_DIR));
}

TEST(Paths, JoinPath) {
  EXPECT_EQ(platform::JoinPath("/data", "zelmor.ini"), "/data/zelmor.ini");
  EXPECT_EQ(platform::JoinPath("/data/", "zelmor.ini"), "/data/zelmor.ini");
  // A slash at the start of the second part does not make it absolute, as it would with
  // std::filesystem's operator/, which would drop "/data/".
  EXPECT_EQ(platform::JoinPath("/data/", "/map/a.html"), "/data/map/a.html");
  EXPECT_EQ(platform::JoinPath("", "a"), "a");
  EXPECT_EQ(platform::JoinPath("/", "a"), "/a");
}

TEST(Paths, SafeFileNames) {
  for (const char* name : {"20240115.dat", "a..b", "..hidden", ".profile", "back\\slash", "a b"}) {
    EXPECT_TRUE(platform::IsSafeFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd", "x/"}) {
    EXPECT_FALSE(platform::IsSafeFileName(name)) << name;
  }
  // The length is given because a plain literal would end at the null character and be judged as
  // "a".
  EXPECT_FALSE(platform::IsSafeFileName(std::string_view("a\0b", 3)));
}

}  // namespace
