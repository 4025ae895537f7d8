#include "platform/DialogScript.h"

#include <wx/defs.h>

namespace platform {

DialogScript::DialogScript()
    : previousBox_(
          SetMessageBoxHandler([this](const MessageBoxCall& call) { return OnBox(call); })),
      previousPicker_(SetPickerHandler([this](const PickerCall& call) { return OnPicker(call); })),
      previousModal_(SetModalHandler([this](wxDialog& dialog) { return OnDialog(dialog); })) {}

DialogScript::~DialogScript() {
  SetMessageBoxHandler(std::move(previousBox_));
  SetPickerHandler(std::move(previousPicker_));
  SetModalHandler(std::move(previousModal_));
}

void DialogScript::AnswerNextBox(int answer, std::function<void()> whileOpen) {
  std::lock_guard lock(mutex_);
  boxAnswers_.push_back(BoxAnswer{answer, std::move(whileOpen)});
}

void DialogScript::ChooseNext(const std::string& path) {
  std::lock_guard lock(mutex_);
  pickerAnswers_.push_back(path);
}

void DialogScript::FinishNextDialog(int result, std::function<void(wxDialog&)> fill) {
  std::lock_guard lock(mutex_);
  dialogAnswers_.push_back(DialogAnswer{result, std::move(fill)});
}

std::vector<MessageBoxCall> DialogScript::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::vector<PickerCall> DialogScript::Pickers() const {
  std::lock_guard lock(mutex_);
  return pickers_;
}

int DialogScript::DialogsRun() const {
  std::lock_guard lock(mutex_);
  return dialogsRun_;
}

int DialogScript::OnBox(const MessageBoxCall& call) {
  BoxAnswer answer{(call.type & 0xF) >= MB_YESNOCANCEL ? IDYES : IDOK, nullptr};
  {
    std::lock_guard lock(mutex_);
    boxes_.push_back(call);
    if (!boxAnswers_.empty()) {
      answer = std::move(boxAnswers_.front());
      boxAnswers_.pop_front();
    }
  }
  // Outside the lock: what goes on meanwhile may well show a box of its own.
  if (answer.whileOpen) answer.whileOpen();
  return answer.answer;
}

std::string DialogScript::OnPicker(const PickerCall& call) {
  std::lock_guard lock(mutex_);
  pickers_.push_back(call);
  if (pickerAnswers_.empty()) return std::string();
  std::string path = pickerAnswers_.front();
  pickerAnswers_.pop_front();
  return path;
}

int DialogScript::OnDialog(wxDialog& dialog) {
  DialogAnswer answer{wxID_CANCEL, nullptr};
  {
    std::lock_guard lock(mutex_);
    ++dialogsRun_;
    if (!dialogAnswers_.empty()) {
      answer = std::move(dialogAnswers_.front());
      dialogAnswers_.pop_front();
    }
  }
  // Outside the lock: filling a dialog may well show a message box.
  if (answer.fill) answer.fill(dialog);
  return answer.result;
}

}  // namespace platform
