/*
 * Runs a two-page dialog as a wizard: the book holds the pages, and the four buttons below it
 * serve both. Next leaves the decision to page one's OnWizardNext and does not turn the page
 * itself, while Back works only from the second page. Cancel, Escape and the close box put the
 * question to the current page through QueryCancel and leave through EndCancelled, which stops
 * both pages' timers before the dialog ends.
 */
#include "flashloader/CWizardPages.h"

#include "flashloader/CSelectFile.h"
#include "flashloader/CSendUpdate.h"
#include "platform/ModalDialog.h"
#include "platform/WindowDismiss.h"

#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace flashloader {

CWizardPages::CWizardPages(wxWindow* parent, WizardContext& context)
    : wxDialog(parent, wxID_ANY, "Zelmor Firmware Update", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_context(context) {
  m_book = new wxSimplebook(this, wxID_ANY);
  m_pageOne = new CSelectFile(m_book, *this, context);
  m_pageTwo = new CSendUpdate(m_book, *this, context);
  m_book->AddPage(m_pageOne, "Select file to update(1/2)");
  m_book->AddPage(m_pageTwo, "Update Progress (2/2)");

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_back = new wxButton(this, wxID_BACKWARD, "< Back");
  m_next = new wxButton(this, wxID_FORWARD, "Next >");
  m_finish = new wxButton(this, wxID_OK, "Finish");
  m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  buttons->AddStretchSpacer();
  for (wxButton* button : {m_back, m_next, m_finish, m_cancel}) buttons->Add(button, 0, wxALL, 4);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_book, 1, wxEXPAND | wxALL, 8);
  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(buttons, 0, wxEXPAND | wxALL, 4);
  SetSizerAndFit(top);

  m_back->Bind(wxEVT_BUTTON, &CWizardPages::OnBack, this);
  m_next->Bind(wxEVT_BUTTON, &CWizardPages::OnNext, this);
  m_finish->Bind(wxEVT_BUTTON, &CWizardPages::OnFinish, this);
  m_cancel->Bind(wxEVT_BUTTON, &CWizardPages::OnCancel, this);
  Bind(wxEVT_CLOSE_WINDOW, &CWizardPages::OnClose, this);
  // Escape, wherever the focus is, does what Cancel does: it asks first while an update runs.
  SetEscapeId(wxID_NONE);
  platform::EscapeRuns(*this, [this] {
    // A disabled Cancel button blocks Escape as well, so EnableCancel(false) holds for both.
    if (m_cancel->IsEnabled() && QueryCancel()) EndCancelled();
  });
  // Runs last because activating a page may call back into SetWizardButtons, which needs all four
  // buttons to exist.
  ShowPage(0);
}

// Takes WizardButton bits. Next and Finish stand in for each other: kWizardBack | kWizardNext (3)
// shows Next with Back usable, while kWizardFinish (4) alone hides Next, shows Finish and disables
// Back. Cancel is controlled by EnableCancel only.
void CWizardPages::SetWizardButtons(unsigned buttons) {
  m_back->Enable((buttons & kWizardBack) != 0);
  const bool finish = (buttons & kWizardFinish) != 0;
  m_next->Show(!finish);
  m_finish->Show(finish);
  m_next->Enable((buttons & kWizardNext) != 0);
  Layout();
  // "< Back" pressed has the focus and is disabled on the page it leads to.
  CallAfter([this] { platform::KeepFocusUsable(*this); });
}

void CWizardPages::EnableCancel(bool enable) {
  m_cancel->Enable(enable);
}

int CWizardPages::CurrentPage() const {
  return m_book->GetSelection();
}

void CWizardPages::ShowPage(int index) {
  // The book changes first, so CurrentPage already gives the new index when OnSetActive runs.
  m_book->SetSelection(static_cast<size_t>(index));
  if (index == 0)
    m_pageOne->OnSetActive();
  else
    m_pageTwo->OnSetActive();
}

void CWizardPages::OnBack(wxCommandEvent&) {
  if (CurrentPage() == 1) ShowPage(0);
}

void CWizardPages::OnNext(wxCommandEvent&) {
  if (CurrentPage() == 0) m_pageOne->OnWizardNext();
}

void CWizardPages::OnFinish(wxCommandEvent&) {
  platform::EndDialog(*this, wxID_OK);
}

bool CWizardPages::QueryCancel() {
  return CurrentPage() == 0 ? m_pageOne->OnQueryCancel() : m_pageTwo->OnQueryCancel();
}

void CWizardPages::OnCancel(wxCommandEvent&) {
  if (QueryCancel()) EndCancelled();
}

void CWizardPages::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed skips the question and ends as cancelled.
  if (event.CanVeto() && !QueryCancel()) {
    event.Veto();
    return;
  }
  EndCancelled();
}

void CWizardPages::EndCancelled() {
  m_pageOne->StopTimer();
  m_pageTwo->StopTimer();
  platform::EndDialog(*this, wxID_CANCEL);
}

}  // namespace flashloader
