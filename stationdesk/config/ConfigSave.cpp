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

// Against what the windows showed, not the receiver's maps as they stand: a list that came in
// since (a read-back that has not ended) was seen by no one, and its logs are left alone.
ConfigSaveResult SendWithTail(ConfigDialog dialog, std::vector<std::string> commands,
                              ReceiverState& state, const LogConfigChoice& logs,
                              IConfigSender& sender, bool settingsRead) {
  std::vector<std::string> diff = DiffLogConfig(dialog, logs.shown, logs.edited);
  commands.insert(commands.end(), diff.begin(), diff.end());
  bool base = dialog == ConfigDialog::Base;
  ConfigSaveResult result;
  result.text = JoinCommands(commands, base ? kBaseSaveTail : kRoverSaveTail);
  SendWhole(dialog, state, sender, result);
  if (result.sent && !settingsRead) result.notice = kSettingsNotRead;
  return result;
}

}  // namespace

void StartReadback(ConfigDialog dialog, ReceiverState& state, IConfigSender& sender) {
  bool base = dialog == ConfigDialog::Base;
  state.receivedLogConfig.readbackMode = base ? ReadbackBase : ReadbackRover;
  if (sender.LinkOpen()) sender.SendText(base ? kBaseReadback : kRoverReadback);
}

ConfigSaveResult BaseConfigSave(const BaseSaveForm& form, ReceiverState& state,
                                const LogConfigChoice& logs, IConfigSender& sender,
                                const std::optional<BaseShownTexts>& shown) {
  BaseSaveCommands position = BuildBaseSaveCommands(form, shown);
  if (!position.refusal.empty()) return {position.refusal, false, {}, {}, {}};
  return SendWithTail(ConfigDialog::Base, std::move(position.elements), state, logs, sender,
                      !shown || shown->current);
}

ConfigSaveResult RoverConfigSave(const std::array<RoverPage, 4>& pages, ReceiverState& state,
                                 LogConfigChoice& logs, IConfigSender& sender, bool settingsRead) {
  PageRefusal refusal = StoreRoverPages(pages, logs.edited);
  if (!refusal.empty()) return {refusal, false, {}, {}, {}};
  return SendWithTail(ConfigDialog::Rover, {}, state, logs, sender, settingsRead);
}

void CompleteReadback(ReceiverState& state, LogConfigChoice& logs) {
  platform::ReaderWriterLock::Shared lock(state.receiverStateLock);
  TakeReadback(state.receivedLogConfig.portLogMaps, logs);
}
