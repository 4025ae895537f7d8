#pragma once
// Read&Refresh and Config&Save of the base and rover dialogs without their windows: the dialogs
// copy their controls in and show what comes back.

#include <array>
#include <string>

#include "stationdesk/config/BaseSaveCommands.h"
#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/MessagePageLogic.h"

class IConfigSender;
class ReceiverState;

struct ConfigSaveResult {
  std::string refusal;  // shown in a message box; nothing was sent
  bool sent = false;    // false with no refusal: the link is closed, the dialog keeps waiting
  std::string text;     // the whole command text of the action
};

// Sets the read-back mode and sends the read-back when the link is open.
void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender);

ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state, PortLogMaps& edited,
                                IConfigSender& sender);
ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 PortLogMaps& edited, IConfigSender& sender);

// WM_CONFIG_REPLIES_PARSED: the edited maps start again from what the receiver reported.
void CompleteReadback(ReceiverState& state, PortLogMaps& edited);
