#include "stationdesk/config/ConfigPageRules.h"

#include <algorithm>
#include <cctype>

bool ConfigTabsBuilt(std::string_view builtInModel) {
  return builtInModel == kConfigTabsModel;
}

bool ConfigTabAllowed(bool serialLinkUp, std::string_view receiverModel) {
  std::string upper(receiverModel);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return serialLinkUp && upper.find("KR210") != std::string::npos;
}

FrameRoute ChooseFrameRoute(bool serialLinkUp) {
  return serialLinkUp ? FrameRoute::Serial : FrameRoute::NoLink;
}

bool CommandWait::Answer(uint16_t id) {
  if (!Busy() || id != pending_) return false;
  Clear();
  return true;
}

bool CommandWait::Tick() {
  if (!Busy()) return false;
  if (busy_++ > timeoutTicks_ - 1) {
    Clear();
    return true;
  }
  return false;
}

RtkResultOutcome RtkResult(uint16_t id, bool success) {
  switch (id) {
    case 0x6666:
      return {success ? "Succeed to config, click restart to valid." : "Faild to config.", true};
    case 0x666C:
      return success ? RtkResultOutcome{"Succeed to reset factory.", false}
                     : RtkResultOutcome{"Faild to reset factory.", true};
    case 0x6667:
      return success ? RtkResultOutcome{"", false} : RtkResultOutcome{"Faild to get config.", true};
    default:
      return {"", false};
  }
}
