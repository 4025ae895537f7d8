#pragma once
// The picture tool: where it is, and its one scan of the working folder, which gives capture
// times and GPS tags also for the formats our own reader cannot open. The tool's output is read
// through a pipe, never through a file of a fixed name.

#include <map>
#include <string>
#include <vector>

// One picture of the tool's scan; each text empty when the tool had no such tag.
struct PictureTagInfo {
  std::string captureTime;
  std::string gpsVersion;
  std::string latitude;  // "%c%.7f": hemisphere letter and degrees, as N22.5083333
  std::string longitude;
  std::string altitude;  // "%.4f"
  std::string fileType;  // of the content, whatever the name says: "JPEG", "PNG"
  std::string warning;   // the tool's word on a file it read with trouble: "JPEG format error"
};

using PictureTagMap = std::map<std::string, PictureTagInfo>;  // by file name

// The tool beside the program first, then on the PATH; empty when there is none.
std::string FindExiftool(const std::string& programFolder);

std::vector<std::string> BuildScanArguments(const std::string& toolPath, const std::string& folder);

// "22 deg 30' 30.00000000\" N" as "N22.5083333"; empty for anything else (a value that is no
// finite angle of the earth included).
std::string ToolCoordinateText(const std::string& text);

// A picture the tool could not read, with the tool's reason.
struct UnreadablePicture {
  std::string name;
  std::string reason;
};

// The records of the tool's output by file name (a later record of a name replaces an earlier
// one); false when the output is not the tool's record list. Pictures the tool could not read
// go to unreadable (when given), not to tags.
bool ParseScanOutput(const std::string& output, PictureTagMap& tags,
                     std::vector<UnreadablePicture>* unreadable = nullptr);

struct ScanOutcome {
  bool ok = false;
  std::string failure;  // the message to show when not ok
  PictureTagMap tags;
  std::vector<UnreadablePicture> unreadable;  // by name, when ok
};

// The one message that names the pictures the tool could not read; empty when there are none.
std::string UnreadablePicturesText(const std::vector<UnreadablePicture>& unreadable);

ScanOutcome RunPictureScan(const std::string& toolPath, const std::string& folder);
