#include "stationdesk/core/download/DownloadContext.h"

#include "platform/Clock.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/DatedFolder.h"

std::string DownloadFolderFromSettings(const std::string& settingsFilePath,
                                       const platform::Clock& clock) {
  AppSettings settings = LoadAppSettings(settingsFilePath);
  if (settings.downloadFolder) return *settings.downloadFolder;
  return DatedFolder(settings.outputFolder, clock.LocalTime());
}
