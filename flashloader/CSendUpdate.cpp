/*
 * Draws the transfer and flashing page and passes events between wxWidgets and the machine that
 * holds the page's logic. Wizard and timer events go in through OnSetActive(), OnQueryCancel() and
 * OnTimer(). The machine answers through the view methods, which set the controls, open message
 * boxes or call the wizard. m_ticks.Keep() follows the machine calls here that can start a need
 * for ticks.
 */
#include "flashloader/CSendUpdate.h"

#include "flashloader/CWizardPages.h"
#include "platform/MessageBox.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace flashloader {

namespace {
constexpr int kTimerId = 10;
}

// The machine is given *this before the controls exist. That works because its constructor only
// stores the reference and calls no view method.
CSendUpdate::CSendUpdate(wxWindow* parent, CWizardPages& wizard, WizardContext& context)
    : wxPanel(parent, wxID_ANY),
      m_wizard(wizard),
      m_machine(context.engine, context.matcher, context.log, *this, context.session),
      m_timer(this, kTimerId) {
  auto* stage1 = new wxStaticBoxSizer(wxVERTICAL, this, "Stage1: File Transfer Progress");
  m_transferText = new wxStaticText(stage1->GetStaticBox(), IDC_TRANSFER_TEXT, "");
  // The range must match the 0..1000 scale on which the machine reports the transfer.
  m_transferBar =
      new wxGauge(stage1->GetStaticBox(), IDC_TRANSFER_BAR, CSendUpdateMachine::kTransferBarEnd);
  stage1->Add(m_transferText, 0, wxEXPAND | wxALL, 4);
  stage1->Add(m_transferBar, 0, wxEXPAND | wxALL, 4);
  auto* stage2 = new wxStaticBoxSizer(wxVERTICAL, this, "Stage2: Verify and Update Progress");
  m_flashText = new wxStaticText(stage2->GetStaticBox(), IDC_FLASH_TEXT, "");
  m_flashBar = new wxGauge(stage2->GetStaticBox(), IDC_FLASH_BAR, 100);
  stage2->Add(m_flashText, 0, wxEXPAND | wxALL, 4);
  stage2->Add(m_flashBar, 0, wxEXPAND | wxALL, 4);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(stage1, 0, wxEXPAND | wxBOTTOM, 8);
  top->Add(stage2, 0, wxEXPAND);
  SetSizer(top);
  Bind(wxEVT_TIMER, &CSendUpdate::OnTimer, this, kTimerId);
}

// No tick may come during teardown. The machine is destroyed after m_ticks and m_timer, and its
// destructor joins the transfer thread.
CSendUpdate::~CSendUpdate() {
  m_timer.Stop();
}

void CSendUpdate::OnSetActive() {
  m_machine.OnSetActive();
  m_ticks.Keep();
}

bool CSendUpdate::OnQueryCancel() {
  const bool allowed = m_machine.QueryCancel();
  m_ticks.Keep();
  return allowed;
}

void CSendUpdate::StopTimer() {
  m_timer.Stop();
}

void CSendUpdate::OnTimer(wxTimerEvent&) {
  m_ticks.Tick();
}

void CSendUpdate::SetTransferBar(int value) {
  m_transferBar->SetValue(value);
}

void CSendUpdate::SetFlashBar(int value) {
  m_flashBar->SetValue(value);
}

void CSendUpdate::SetTransferText(const std::string& text) {
  m_transferText->SetLabel(wxString::FromUTF8(text));
}

void CSendUpdate::SetFlashText(const std::string& text) {
  m_flashText->SetLabel(wxString::FromUTF8(text));
}

void CSendUpdate::ShowMessage(const std::string& text) {
  platform::MessageBox(this, text, "", platform::MB_OK);
}

bool CSendUpdate::AskYesNo(const std::string& text, const std::string& caption) {
  return platform::MessageBox(this, text, caption, platform::MB_YESNO) == platform::IDYES;
}

void CSendUpdate::SetWizardButtons(unsigned buttons) {
  m_wizard.SetWizardButtons(buttons);
}

void CSendUpdate::EnableCancel(bool enable) {
  m_wizard.EnableCancel(enable);
}

void CSendUpdate::EndWizard() {
  // The machine calls this from within a tick, so the timer is stopped before the wizard is told
  // to end.
  m_timer.Stop();
  m_wizard.EndCancelled();
}

}  // namespace flashloader
