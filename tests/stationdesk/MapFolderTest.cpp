// Filling the user's map folder from the shipped one: what is missing or changed is copied,
// the user's own files are kept, nothing is deleted, and a failure says which file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "stationdesk/views/MapFolder.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
  TempFolder root;
  std::string shipped = root.Path() + "/program/map";
  std::string target = root.Path() + "/data/map";
  Folders() {
    fs::create_directories(shipped + "/leaflet");
    root.Write("program/map/googlestandard.html", "page v2");
    root.Write("program/map/tiles.js", "var MAP_TILE_URL = \"\";");
    root.Write("program/map/leaflet/leaflet.js", "leaflet");
  }
};

TEST(MapFolderTest, IsTheDataFoldersMap) {
  TempFolder data;
  setenv("ZELMOR_DATA", data.Path().c_str(), 1);
  EXPECT_EQ(MapFolder(), data.Path() + "/map");
  unsetenv("ZELMOR_DATA");
}

TEST(MapFolderTest, CopiesWhatIsMissingOrDifferentAndKeepsTheUsersFiles) {
  Folders f;
  MapFolderFill first = FillMapFolder(f.shipped, f.target);
  EXPECT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.copied, 3);
  EXPECT_EQ(f.root.Read("data/map/leaflet/leaflet.js"), "leaflet");

  // The user points the tiles at a service, keeps marker images; an update ships a new page.
  f.root.Write("data/map/tiles.js",
               "var MAP_TILE_URL = \"https://tiles.example.org/{z}/{x}/{y}.png\";");
  f.root.Write("data/map/st1.png", "image");
  f.root.Write("data/map/googlestandard.html", "page v1");
  MapFolderFill second = FillMapFolder(f.shipped, f.target);
  EXPECT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.copied, 1);
  EXPECT_EQ(f.root.Read("data/map/googlestandard.html"), "page v2");
  EXPECT_NE(f.root.Read("data/map/tiles.js").find("tiles.example.org"), std::string::npos);
  EXPECT_EQ(f.root.Read("data/map/st1.png"), "image");
  EXPECT_FALSE(fs::exists(f.target + "/googlestandard.html.part"));

  EXPECT_EQ(FillMapFolder(f.shipped, f.target).copied, 0);
}

TEST(MapFolderTest, AFailureNamesTheFileAndTheRestIsStillCopied) {
  Folders f;
  EXPECT_FALSE(FillMapFolder(f.root.Path() + "/nowhere", f.target).ok);
  // A plain file of the user's where the shipped folder "leaflet" must go (root may write
  // anywhere, so a read-only folder would not do).
  fs::create_directories(f.target);
  f.root.Write("data/map/leaflet", "the user's");
  MapFolderFill fill = FillMapFolder(f.shipped, f.target);
  EXPECT_FALSE(fill.ok);
  EXPECT_NE(fill.error.find("map/leaflet"), std::string::npos) << fill.error;
  EXPECT_EQ(fill.copied, 2);
  EXPECT_EQ(f.root.Read("data/map/leaflet"), "the user's");
}

}  // namespace
