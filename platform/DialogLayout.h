#pragma once
// The rows the dialogs are laid out with: a label, its control and its button in a grid, a text
// box with its button on one line, a check box. A grid row that leaves a column empty fills it,
// so the next row starts in the first column.

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <initializer_list>
#include <vector>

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
// A check box on a line of its own, spaced as a text box with its button.
wxCheckBox* AddCheckLine(wxWindow* parent, wxSizer* sizer, int id, const char* text);

struct Radio {
  int id;
  const char* text;
};
// Radio buttons on one line, 10 apart, the first starting their group; the row is the caller's
// to place.
wxBoxSizer* RadioRow(wxWindow* parent, std::initializer_list<Radio> radios);

struct LabelledText {
  const char* label;
  int id;
  int width;
  int gap;  // after the text box
  const char* text = "";
};
struct TextFieldRow {
  wxBoxSizer* row = nullptr;
  std::vector<wxTextCtrl*> edits;  // in the order given
};
// Labels with their text boxes on one line, and a closing label (the unit) after them.
TextFieldRow LabelledTextRow(wxWindow* parent, std::initializer_list<LabelledText> fields,
                             const char* closing, long style);

}  // namespace platform
