#include "stationdesk/config/ConfigSave.h"

#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

ConfigSaveResult SendWithTail(ConfigDialog dialog, std::vector<std::string> commands,
                              ReceiverState& state, PortLogMaps& edited, IConfigSender& sender) {
  {
    platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
    std::vector<std::string> diff =
        DiffLogConfig(dialog, state.receivedLogConfig.portLogMaps, edited);
    commands.insert(commands.end(), diff.begin(), diff.end());
  }
  bool base = dialog == ConfigDialog::Base;
  ConfigSaveResult result;
  result.text = JoinCommands(commands, base ? kBaseSaveTail : kRoverSaveTail);
  if (!sender.LinkOpen()) return result;
  state.receivedLogConfig.readbackMode = base ? ReadbackBase : ReadbackRover;
  result.sent = sender.SendText(result.text);
  return result;
}

}  // namespace

void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender) {
  bool base = dialog == ConfigDialog::Base;
  state.receivedLogConfig.readbackMode = base ? ReadbackBase : ReadbackRover;
  if (sender.LinkOpen()) sender.SendText(base ? kBaseReadback : kRoverReadback);
}

ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state, PortLogMaps& edited,
                                IConfigSender& sender) {
  BaseSaveCommands position = BuildBaseSaveCommands(form);
  if (!position.refusal.empty()) return {position.refusal, false, {}};
  return SendWithTail(ConfigDialog::Base, std::move(position.elements), state, edited, sender);
}

ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 PortLogMaps& edited, IConfigSender& sender) {
  PageRefusal refusal = StoreRoverPages(pages, edited);
  if (!refusal.empty()) return {refusal, false, {}};
  return SendWithTail(ConfigDialog::Rover, {}, state, edited, sender);
}

void CompleteReadback(ReceiverState& state, PortLogMaps& edited) {
  platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
  SeedEditedFromReceived(state.receivedLogConfig.portLogMaps, edited);
}
