#include "stationdesk/core/DownloadContext.h"

#include "platform/Clock.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/RecordedFileNames.h"

std::string DefaultDownloadFolder(const std::string& outputFolder, int year, int month, int day) {
  platform::SystemTime date;
  date.year = year;
  date.month = month;
  date.day = day;
  return DatedFolder(outputFolder, date);
}

std::string DownloadFolderFromSettings(const std::string& settingsFilePath,
                                       const platform::Clock& clock) {
  AppSettings settings = LoadAppSettings(settingsFilePath);
  if (settings.downloadFolder) return *settings.downloadFolder;
  platform::SystemTime today = clock.LocalTime();
  return DefaultDownloadFolder(settings.outputFolder, today.year, today.month, today.day);
}
