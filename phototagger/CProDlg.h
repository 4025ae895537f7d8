#pragma once
// The progress dialog of RUN: it runs the post-processing chain on a worker thread, shows its
// progress texts and ends with OK when the chain succeeded, with Cancel after the chain's failure
// was shown. Its Cancel button (not Escape, not the close box) ends the running child, so a hung
// post-processor never holds the program.

#include <wx/dialog.h>

#include <string>
#include <thread>

#include "phototagger/ProcessChain.h"
#include "platform/MessageBridge.h"

class wxStaticText;

class CProDlg : public wxDialog {
 public:
  enum ControlId { IDD = 104, IDC_LABEL = 1034, IDC_STOP = 1060 };

  CProDlg(wxWindow* parent, ChainInputs inputs, ChainPrograms programs, RtkOptionTexts options);
  ~CProDlg() override;

  std::string Label() const;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnStop(wxCommandEvent& event);
  void ProcessWorker();

  ChainInputs inputs_;
  ChainPrograms programs_;
  RtkOptionTexts options_;
  wxStaticText* label_ = nullptr;
  ChainStop stop_;
  platform::MessageBridge bridge_;
  std::thread worker_;
};
