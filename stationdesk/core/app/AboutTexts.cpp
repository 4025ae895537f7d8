#include "stationdesk/core/app/AboutTexts.h"

#include "platform/Paths.h"

AboutTexts MakeAboutTexts(bool serialLinkUp, const ReceiverIdentity& identity) {
  AboutTexts texts;
  texts.version = kStationdeskVersion;
  texts.hardware = kDefaultHardwareText;
  if (!serialLinkUp) return texts;
  if (!identity[0].empty()) texts.hardware = identity[0];
  texts.rtkEngine = identity[1];
  texts.subscriptions = identity[2];
  return texts;
}

std::vector<std::string> FlashloaderArguments(const std::string& programFolder,
                                              const std::string& portName, int baud) {
  return {platform::JoinPath(programFolder, "flashloader"), portName, std::to_string(baud)};
}
