/*
 * Builds the application's session in one constructor: the members first, in the header's order,
 * then the steps that join them to each other and fill the map folder. The data thread is started
 * separately by StartDataThread, and the destructor shuts the link objects down while the members
 * they use still exist.
 */
#include "stationdesk/core/app/StationdeskSession.h"

#include <filesystem>

#include "platform/Paths.h"
#include "stationdesk/config/ConfigReplyCodecs.h"
#include "stationdesk/core/app/DemoRecording.h"
#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/MapSettings.h"

namespace {

std::string LayoutFilePath() {
  std::string folder = platform::AppDataFolder();
  std::error_code ignored;
  // With an error code the call does not throw, so the path is returned even when the folder could
  // not be made.
  std::filesystem::create_directories(folder, ignored);
  return platform::JoinPath(folder, "Zelmor-GNSS.ini");
}

}  // namespace

StationdeskSession::StationdeskSession(std::string settingsPath, std::string programPath,
                                       std::string dataPath)
    : settingsFilePath(std::move(settingsPath)),
      programFolder(std::move(programPath)),
      dataFolder(std::move(dataPath)),
      layoutFile(LayoutFilePath()),
      settings(LoadAppSettings(settingsFilePath)),
      download(sink, clock, settingsFilePath),
      linkObjects(sink, clock, &download.Lines()),
      links(linkObjects, sink),
      mapFolder(MapFolder()) {
  links.recording.outputType = static_cast<unsigned>(settings.outputType);
  // The link objects were constructed with the download's lines, so the download can take their
  // frame table and serial side only now.
  download.Attach(linkObjects.frameTable, linkObjects.Serial());
  InstallConfigReplyCodecs(linkObjects.codecs, wifiReplies);
  demoFile = InstallDemoRecording(programFolder, dataFolder);
  UseMapSettings(ReadMapSettings(settingsFilePath), mapSettings);
  CreateChinaRegion();
  mapFolderFill = FillMapFolder(platform::JoinPath(programFolder, "map"), mapFolder);
}

StationdeskSession::~StationdeskSession() {
  linkObjects.Shutdown();
}

void StationdeskSession::StartDataThread() {
  linkObjects.Start();
  dataThreadStarted_ = true;
}
