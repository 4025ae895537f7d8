#include "stationdesk/config/ConfigSave.h"

#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/SerialConfigSender.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

// The whole text is built and checked before its first byte goes out; the pieces then go one
// after the other, so a failure says whether the receiver got none of it or part of it.
void SendWhole(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender,
               ConfigSaveResult& result) {
  std::vector<std::string> pieces = SplitAtLineEnds(result.text, SerialConfigSender::kMaxPiece);
  for (const std::string& piece : pieces) {
    if (piece.size() > SerialConfigSender::kMaxPiece) {
      result.failure = kCommandTooLong;
      return;
    }
  }
  if (!sender.LinkOpen()) {
    result.failure = kNotConnected;
    return;
  }
  std::atomic<int>& mode = state.receivedLogConfig.readbackMode;
  mode = dialog == ConfigDialog::Base ? ReadbackBase : ReadbackRover;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!sender.SendText(pieces[i])) {
      mode = ReadbackNone;
      result.failure = i == 0 ? kNothingSent : kHalfConfigured;
      return;
    }
  }
  result.sent = true;
}

ConfigSaveResult SendWithTail(ConfigDialog dialog, std::vector<std::string> commands,
                              ReceiverState& state, const PortLogMaps& edited,
                              IConfigSender& sender) {
  {
    platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
    std::vector<std::string> diff =
        DiffLogConfig(dialog, state.receivedLogConfig.portLogMaps, edited);
    commands.insert(commands.end(), diff.begin(), diff.end());
  }
  bool base = dialog == ConfigDialog::Base;
  ConfigSaveResult result;
  result.text = JoinCommands(commands, base ? kBaseSaveTail : kRoverSaveTail);
  SendWhole(dialog, state, sender, result);
  return result;
}

}  // namespace

void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender) {
  bool base = dialog == ConfigDialog::Base;
  state.receivedLogConfig.readbackMode = base ? ReadbackBase : ReadbackRover;
  if (sender.LinkOpen()) sender.SendText(base ? kBaseReadback : kRoverReadback);
}

ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state,
                                const PortLogMaps& edited, IConfigSender& sender,
                                const std::optional<BaseShownTexts>& shown) {
  BaseSaveCommands position = BuildBaseSaveCommands(form, shown);
  if (!position.refusal.empty()) return {position.refusal, false, {}, {}};
  return SendWithTail(ConfigDialog::Base, std::move(position.elements), state, edited, sender);
}

ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 PortLogMaps& edited, IConfigSender& sender) {
  PageRefusal refusal = StoreRoverPages(pages, edited);
  if (!refusal.empty()) return {refusal, false, {}, {}};
  return SendWithTail(ConfigDialog::Rover, {}, state, edited, sender);
}

void CompleteReadback(ReceiverState& state, PortLogMaps& edited) {
  platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
  ResetEditedToReceived(state.receivedLogConfig.portLogMaps, edited);
}
