#include "stationdesk/config/ReadbackWait.h"

#include "platform/MessageBox.h"
#include "stationdesk/config/ConfigSave.h"

ReadbackWait::ReadbackWait(wxDialog& dialog, int saveButton)
    : dialog_(dialog), saveButton_(saveButton), timer_(&dialog) {
  dialog_.Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { OnTimeout(); }, timer_.GetId());
}

void ReadbackWait::Started() {
  timer_.StartOnce(kTimeoutMs);
  read_ = false;
}

bool ReadbackWait::TakeSaveResult(const ConfigSaveResult& result) {
  if (!result.refusal.empty() || !result.sent) {
    platform::MessageBox(&dialog_, result.refusal.empty() ? result.failure : result.refusal, "",
                         platform::MB_OK);
    return false;
  }
  waiting_ = true;
  dialog_.SetCursor(wxCursor(wxCURSOR_WAIT));
  dialog_.FindWindow(saveButton_)->Enable(false);
  Started();
  if (!result.notice.empty()) platform::MessageBox(&dialog_, result.notice, "", platform::MB_OK);
  return true;
}

void ReadbackWait::Completed() {
  timer_.Stop();
  EndWait();
  read_ = true;
}

void ReadbackWait::EndWait() {
  waiting_ = false;
  dialog_.SetCursor(wxNullCursor);
  dialog_.FindWindow(saveButton_)->Enable(true);
}

void ReadbackWait::OnTimeout() {
  EndWait();
  platform::MessageBox(&dialog_, kNoAnswer, "", platform::MB_OK);
}
