#pragma once
// The two-page update wizard: page 1 finds the receiver and brings up its boot loader, page 2
// sends the file and shows the verdict. A dialog with Back, Next, Finish and Cancel that behaves
// as a property-sheet wizard; each page's logic is window-free.

#include "flashloader/CReplyMatcher.h"
#include "flashloader/ILogSink.h"
#include "flashloader/ISerialEngine.h"
#include "flashloader/UpdateSession.h"
#include "flashloader/UpdateSettings.h"

#include <wx/dialog.h>

class wxButton;
class wxSimplebook;

namespace flashloader {

class CSelectFile;
class CSendUpdate;

// What the application object holds for the run and lends to the pages.
struct WizardContext {
  ISerialEngine& engine;
  CReplyMatcher& matcher;
  ILogSink& log;
  UpdateSession& session;
  CommandLine commandLine;
};

class CWizardPages : public wxDialog {
 public:
  CWizardPages(wxWindow* parent, WizardContext& context);

  void SetWizardButtons(unsigned buttons);
  void EnableCancel(bool enable);
  void ShowPage(int index);
  int CurrentPage() const;
  // Closes the wizard as cancelled, bypassing the pages' questions.
  void EndCancelled();

  CSelectFile& PageOne() { return *m_pageOne; }

 private:
  void OnBack(wxCommandEvent& event);
  void OnNext(wxCommandEvent& event);
  void OnFinish(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  bool QueryCancel();

  WizardContext& m_context;
  wxSimplebook* m_book = nullptr;
  CSelectFile* m_pageOne = nullptr;
  CSendUpdate* m_pageTwo = nullptr;
  wxButton* m_back = nullptr;
  wxButton* m_next = nullptr;
  wxButton* m_finish = nullptr;
  wxButton* m_cancel = nullptr;
};

}  // namespace flashloader
