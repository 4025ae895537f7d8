#pragma once
// The command line below the output tabs: Enter runs the typed lines, Ctrl+Up and Ctrl+Down
// recall the history.

#include <wx/textctrl.h>

#include "stationdesk/core/app/CommandHistory.h"
#include "stationdesk/core/app/CommandLineRunner.h"

inline constexpr const char* kCommandCueText = "Command Here(Ctrl+UP/DOWN to get history)";

class CCommandEdit : public wxTextCtrl {
 public:
  CCommandEdit(wxWindow* parent, ICommandLinePort& port);

  // What Enter does, for the key handler and for tests.
  void RunTypedLines();
  const CommandHistory& History() const { return history_; }

 private:
  void OnCreate();
  void OnKeyDown(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void Recall(const std::optional<std::string>& entry);

  ICommandLinePort& port_;
  CommandHistory history_;
};
