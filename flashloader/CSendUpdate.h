/*
 * Declares the panel that joins the update logic, a timer and the visible controls. A timer event
 * reaches OnTimer(), m_ticks passes it to the machine, and the machine calls back through the view
 * methods. The control pointers are filled in by the constructor, before such a call can come.
 */
#pragma once
// Page 2 of the wizard: transfer and flashing progress, the verdict; its timer drives the
// window-free CSendUpdateMachine.

#include "flashloader/CMachineTicks.h"
#include "flashloader/CSendUpdateMachine.h"

#include <wx/panel.h>

class wxGauge;
class wxStaticText;

namespace flashloader {

class CWizardPages;
struct WizardContext;

// The view interface is inherited privately, so outside code can't use the panel as an
// ISendUpdateView.
class CSendUpdate : public wxPanel, private ISendUpdateView {
 public:
  enum ControlId {
    IDC_TRANSFER_BAR = 1006,
    IDC_FLASH_BAR = 1007,
    IDC_TRANSFER_TEXT = 1008,
    IDC_FLASH_TEXT = 1009,
  };

  CSendUpdate(wxWindow* parent, CWizardPages& wizard, WizardContext& context);
  ~CSendUpdate() override;

  void OnSetActive();
  bool OnQueryCancel();
  void StopTimer();
  const CSendUpdateMachine& Machine() const { return m_machine; }

 private:
  void OnTimer(wxTimerEvent& event);

  // ISendUpdateView
  void SetTransferBar(int value) override;
  void SetFlashBar(int value) override;
  void SetTransferText(const std::string& text) override;
  void SetFlashText(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void SetWizardButtons(unsigned buttons) override;
  void EnableCancel(bool enable) override;
  void EndWizard() override;

  CWizardPages& m_wizard;
  CSendUpdateMachine m_machine;
  wxTimer m_timer;
  // Must stay declared after m_timer and m_machine: its initializer uses both, and members are
  // built in declaration order.
  CMachineTicks<CSendUpdateMachine> m_ticks{m_timer, m_machine};
  // The control pointers don't own anything; wxWidgets deletes child windows with their parent.
  wxGauge* m_transferBar = nullptr;
  wxGauge* m_flashBar = nullptr;
  wxStaticText* m_transferText = nullptr;
  wxStaticText* m_flashText = nullptr;
};

}  // namespace flashloader
