#pragma once
// What the main dialog's window tests share: the folders it starts on, and the marks of an
// earlier run's result.ppk.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/TempFolder.h"

namespace fixture {

// Week 2000 starts 2018-05-06 00:00 GPS; 18 s later it is that midnight in UTC.
inline constexpr int kWeek = 2000;

inline std::string MarkRecords(int week, double seconds, const char* type = "NARROW_INT",
                               double latitude = 22.50833333333, double longitude = 113.25,
                               double height = 50.1234) {
  char text[600];
  std::snprintf(
      text, sizeof text,
      "#MARKPOSA,COM2,0,0.0,FREEWHEELING,%d,%.3f,00000000,0,1;SOL_COMPUTED,%s,%.11f,%.11f,%.4f,"
      "0.0000,WGS84,0.1000,0.1000,0.2000,\"0000\",1.000,0,10,10,10,10,0,0,0,0*0\r\n"
      "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,%d,%.3f,00000000,0,1;%d,%.6f,0,0,-18,VALID*0\r\n",
      week, seconds, type, latitude, longitude, height, week, seconds, week, seconds);
  return text;
}

// Settings in a folder of the test's own, and the map pages beside the program folder.
inline void PrepareMainDialog(const TempFolder& data, const TempFolder& programs) {
  ::setenv("ZELMOR_DATA", data.Path().c_str(), 1);
  // The web engine's sandbox cannot start as root in a container.
  if (geteuid() == 0) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  std::filesystem::create_directory_symlink(std::string(ZELMOR_BIN_DIR) + "/map", programs / "map");
}

}  // namespace fixture
