#pragma once
// What Stationdesk's application object builds before its windows: the settings read at
// start-up, the link objects and the link threads' way to the windows. It outlives the main
// frame and ends the data thread last.

#include <atomic>
#include <string>

#include "platform/RealClock.h"
#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/ReceiverPagesContext.h"
#include "stationdesk/config/SerialConfigSender.h"
#include "stationdesk/config/WifiCodec.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/core/app/LinkControl.h"
#include "stationdesk/core/link/StationdeskDownload.h"
#include "stationdesk/views/MapFolder.h"
#include "stationdesk/views/MapSettings.h"

class StationdeskSession {
 public:
  StationdeskSession(std::string settingsFilePath, std::string programFolder,
                     std::string dataFolder);
  ~StationdeskSession();
  StationdeskSession(const StationdeskSession&) = delete;
  StationdeskSession& operator=(const StationdeskSession&) = delete;

  void StartDataThread();
  bool DataThreadRunning() const { return dataThreadStarted_; }

  const std::string settingsFilePath;
  const std::string programFolder;
  const std::string dataFolder;
  // The window layout and "ApplicationLook", kept as the registry key "Zelmor-GNSS" kept them.
  const std::string layoutFile;
  const AppSettings settings;
  platform::RealClock clock;
  WxLinkSink sink;
  // Built before the link objects: the data thread hands it the download replies.
  StationdeskDownload download;
  // The Wi-Fi reply areas the link's codecs fill; built before the link objects use them.
  WifiReplyAreas wifiReplies;
  StationdeskLinks linkObjects;
  LinkControl links;
  // The log maps the configuration windows showed and theEditedLogConfig, the user's choices of
  // logs per port made from them; on the window thread only.
  LogConfigChoice logConfigChoice;
  SerialConfigSender configSender{linkObjects.Serial()};
  ConfigDialogContext configContext{
      linkObjects.state, logConfigChoice, configSender, sink, clock, nullptr};
  // The Config dialog's RTK and NETWORK tabs exist for this model only (tests set it).
  std::string builtInModel{kBuiltInModel};
  ReceiverPagesContext receiverPagesContext{linkObjects.Serial(), linkObjects.state, sink,
                                            wifiReplies, settingsFilePath};
  // The installed demo recording, or empty.
  std::string demoFile;
  // The live map settings (window thread only), and the map folder the pages are shown from,
  // filled at start-up; the preferences' Apply changes the settings.
  MapSettings mapSettings;
  const std::string mapFolder;
  MapFolderFill mapFolderFill;
  // "Restore Layout": the stored layout is dropped when the program ends.
  std::atomic<bool> layoutReset{false};

 private:
  bool dataThreadStarted_ = false;
};
