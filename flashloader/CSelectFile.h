/*
 * Ties a wx panel to a state machine that knows it only as an interface. User actions enter
 * through the public methods and the event handlers and go to the machine; its replies come back
 * through the ISelectFileView overrides, kept private so that they are reached through the
 * interface. CMachineTicks sits between timer and machine and keeps the two in step.
 */
#pragma once
// Page 1 of the wizard: the update file, the port and the transfer rate; its timer drives the
// window-free CSelectFileMachine.

#include "flashloader/CMachineTicks.h"
#include "flashloader/CSelectFileMachine.h"

#include <wx/panel.h>

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

namespace flashloader {

class CWizardPages;
struct WizardContext;

class CSelectFile : public wxPanel, private ISelectFileView {
 public:
  enum ControlId {
    IDC_UPDATE_FILE = 1000,
    IDC_BROWSE = 1001,
    IDC_PORT = 1002,
    IDC_BAUD = 1003,
    IDC_STATUS = 1005,
    IDC_PICTURE = 1007,
    // CAdvanceSetting also uses 1009, for its own checkbox. The two do not clash, because a
    // wxDialog does not by default pass command events on to its parent.
    IDC_ADVANCE = 1009,
  };

  CSelectFile(wxWindow* parent, CWizardPages& wizard, WizardContext& context);
  ~CSelectFile() override;

  void OnSetActive();
  void OnWizardNext();
  bool OnQueryCancel();
  void FillPortList();
  void StopTimer();
  const CSelectFileMachine& Machine() const { return m_machine; }

 private:
  void OnInitDialog();
  void OnBrowseFile(wxCommandEvent& event);
  void OnAdvanceSetting(wxCommandEvent& event);
  void OnPortDropDown(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);

  // ISelectFileView
  void SetStatus(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void SetWizardButtons(unsigned buttons) override;
  void SelectTransferBaud(int index) override;
  void GoToTransferPage() override;

  CWizardPages& m_wizard;
  WizardContext& m_context;
  // m_ticks refers to the machine and the timer, so both are declared before it and outlive it.
  CSelectFileMachine m_machine;
  wxTimer m_timer;
  CMachineTicks<CSelectFileMachine> m_ticks{m_timer, m_machine};
  // The controls belong to their wx parent windows and are not deleted here.
  wxTextCtrl* m_file = nullptr;
  wxComboBox* m_port = nullptr;
  wxComboBox* m_baud = nullptr;
  wxTextCtrl* m_status = nullptr;
  wxCheckBox* m_advance = nullptr;
};

}  // namespace flashloader
