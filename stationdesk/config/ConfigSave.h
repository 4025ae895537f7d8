#pragma once
// Read&Refresh and Config&Save of the base and rover dialogs without their windows: the dialogs
// copy their controls in and show what comes back.

#include <array>
#include <optional>
#include <string>

#include "stationdesk/config/BaseSaveCommands.h"
#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/MessagePageLogic.h"

class IConfigSender;
class ReceiverState;

inline constexpr const char* kNotConnected = "The receiver is not connected: nothing was sent.";
inline constexpr const char* kNothingSent =
    "The configuration could not be sent to the receiver: nothing was sent.";
inline constexpr const char* kHalfConfigured =
    "The link failed part way through the configuration: the receiver may be half configured. "
    "Read it back with Read&Refresh before saving again.";
inline constexpr const char* kCommandTooLong =
    "A command is too long to send to the receiver: nothing was sent.";
inline constexpr const char* kNoAnswer =
    "The receiver did not answer: nothing was confirmed. Read it back with Read&Refresh.";

struct ConfigSaveResult {
  std::string refusal;  // the input was refused; nothing was sent
  bool sent = false;    // the whole text went out
  std::string failure;  // why it did not: not connected, not sent, or only part of it
  std::string text;     // the whole command text of the action
};

// Sets the read-back mode and sends the read-back when the link is open.
void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender);

ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state,
                                const PortLogMaps& edited, IConfigSender& sender,
                                const std::optional<BaseShownTexts>& shown = std::nullopt);
ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 PortLogMaps& edited, IConfigSender& sender);

// WM_CONFIG_REPLIES_PARSED: the edited maps start again from what the receiver reported.
void CompleteReadback(ReceiverState& state, PortLogMaps& edited);
