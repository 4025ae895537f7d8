#pragma once
// For window tests: answers every message box, picker and modal dialog from a script and
// records what was asked, so a test never blocks on a modal window. Installed for its lifetime.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

class wxDialog;

namespace platform {

class DialogScript {
 public:
  // Without a scripted answer a box answers its first button (IDOK or IDYES), a picker
  // cancels and a dialog returns wxID_CANCEL.
  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // whileOpen runs on the asking thread before the answer comes, as things a person does not
  // wait for go on while a box is open.
  void AnswerNextBox(int answer, std::function<void()> whileOpen = nullptr);
  void ChooseNext(const std::string& path);  // empty: cancel
  // The dialog's start-up has run when fill is called; fill may set its controls.
  void FinishNextDialog(int result, std::function<void(wxDialog&)> fill = nullptr);

  std::vector<MessageBoxCall> Boxes() const;
  std::vector<PickerCall> Pickers() const;
  int DialogsRun() const;

 private:
  int OnBox(const MessageBoxCall& call);
  std::string OnPicker(const PickerCall& call);
  int OnDialog(wxDialog& dialog);

  struct BoxAnswer {
    int answer;
    std::function<void()> whileOpen;
  };
  struct DialogAnswer {
    int result;
    std::function<void(wxDialog&)> fill;
  };

  mutable std::mutex mutex_;
  std::deque<BoxAnswer> boxAnswers_;
  std::deque<std::string> pickerAnswers_;
  std::deque<DialogAnswer> dialogAnswers_;
  std::vector<MessageBoxCall> boxes_;
  std::vector<PickerCall> pickers_;
  int dialogsRun_ = 0;
  MessageBoxHandler previousBox_;
  PickerHandler previousPicker_;
  ModalHandler previousModal_;
};

}  // namespace platform
