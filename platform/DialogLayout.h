#pragma once
// The rows the dialogs are laid out with: a label, its control and its button in a grid, a text
// box with its button on one line, a check box. A grid row that leaves a column empty fills it,
// so the next row starts in the first column.

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace platform {

struct TextRow {
  const char* label;
  int editId;
  int buttonId = wxID_ANY;
  const char* buttonText = nullptr;  // none: no button
  long style = 0;
};

// Label, text box (360 wide, stretching) and button.
wxTextCtrl* AddTextRow(wxWindow* parent, wxFlexGridSizer* grid, const TextRow& row);
// Label and choice.
wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, wxWindow* label, int id,
                       const wxArrayString& items);
wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id,
                       const wxArrayString& items);
// A stretching text box and its button, one line of the sizer.
wxTextCtrl* AddTextWithButton(wxWindow* parent, wxSizer* sizer, int editId, int buttonId,
                              const char* buttonText, int width, long style);
wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* text, bool checked);

}  // namespace platform
