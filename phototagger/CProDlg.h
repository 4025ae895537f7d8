#pragma once
// The progress dialog of RUN: it runs the post-processing chain on a worker thread, shows its
// progress texts, cannot be closed by the user and ends with OK when the chain succeeded, with
// Cancel after the chain's failure was shown.

#include <wx/dialog.h>

#include <string>
#include <thread>

#include "phototagger/ProcessChain.h"
#include "platform/MessageBridge.h"

class wxStaticText;

class CProDlg : public wxDialog {
 public:
  enum ControlId { IDD = 104, IDC_LABEL = 1034 };

  CProDlg(wxWindow* parent, ChainInputs inputs, ChainPrograms programs, RtkOptionTexts options);
  ~CProDlg() override;

  std::string Label() const;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnKey(wxKeyEvent& event);
  void ProcessWorker();

  ChainInputs inputs_;
  ChainPrograms programs_;
  RtkOptionTexts options_;
  wxStaticText* label_ = nullptr;
  platform::MessageBridge bridge_;
  std::thread worker_;
};
