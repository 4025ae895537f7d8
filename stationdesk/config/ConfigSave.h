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

inline constexpr const char* kSettingsNotRead =
    "The receiver's settings have not been read yet: only what you changed on screen was sent.";

struct ConfigSaveResult {
  std::string refusal;  // the input was refused; nothing was sent
  bool sent = false;    // the whole text went out
  std::string failure;  // why it did not: not connected, not sent, or only part of it
  std::string text;     // the whole command text of the action
  std::string notice;   // what the user should know of a text that went out
};

// Sets the read-back mode and sends the read-back when the link is open.
void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender);

// The log commands are the difference between what the windows showed and the user's choice;
// shown: what the last read-back put into the dialog's fields.
ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state,
                                const LogConfigChoice& logs, IConfigSender& sender,
                                const std::optional<BaseShownTexts>& shown = std::nullopt);
// settingsRead: false while a read-back asked for since the pages were filled has not come.
ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 LogConfigChoice& logs, IConfigSender& sender,
                                 bool settingsRead = true);

// WM_CONFIG_REPLIES_PARSED: the windows show what the receiver reported, and the edited maps
// start again from it.
void CompleteReadback(ReceiverState& state, LogConfigChoice& logs);
