#include "platform/DialogLayout.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace platform {

namespace {

constexpr int kTextRowWidth = 360;

// Empty cells up to the end of the grid's row.
void FillRow(wxFlexGridSizer* grid, int usedColumns) {
  for (int column = usedColumns; column < grid->GetCols(); ++column) grid->AddSpacer(0);
}

wxStaticText* Label(wxWindow* parent, const char* text) {
  return new wxStaticText(parent, wxID_ANY, text);
}

}  // namespace

wxTextCtrl* AddTextRow(wxWindow* parent, wxFlexGridSizer* grid, const TextRow& row) {
  grid->Add(Label(parent, row.label), 0, wxALIGN_CENTER_VERTICAL);
  auto* edit = new wxTextCtrl(parent, row.editId, "", wxDefaultPosition, wxSize(kTextRowWidth, -1),
                              row.style);
  grid->Add(edit, 1, wxEXPAND);
  if (row.buttonText) {
    grid->Add(new wxButton(parent, row.buttonId, row.buttonText));
    FillRow(grid, 3);
  } else {
    FillRow(grid, 2);
  }
  return edit;
}

wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, wxWindow* label, int id,
                       const wxArrayString& items) {
  grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
  auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items);
  grid->Add(choice, 1, wxEXPAND);
  FillRow(grid, 2);
  return choice;
}

wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id,
                       const wxArrayString& items) {
  return AddChoiceRow(parent, grid, Label(parent, label), id, items);
}

wxTextCtrl* AddTextWithButton(wxWindow* parent, wxSizer* sizer, int editId, int buttonId,
                              const char* buttonText, int width, long style) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* edit = new wxTextCtrl(parent, editId, "", wxDefaultPosition, wxSize(width, -1), style);
  row->Add(edit, 1, wxEXPAND | wxRIGHT, 6);
  row->Add(new wxButton(parent, buttonId, buttonText));
  sizer->Add(row, 0, wxEXPAND | wxALL, 4);
  return edit;
}

wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* text, bool checked) {
  auto* box = new wxCheckBox(parent, id, text);
  box->SetValue(checked);
  sizer->Add(box, 0, wxRIGHT, 8);
  return box;
}

wxCheckBox* AddCheckLine(wxWindow* parent, wxSizer* sizer, int id, const char* text) {
  auto* box = new wxCheckBox(parent, id, text);
  sizer->Add(box, 0, wxALL, 4);
  return box;
}

wxBoxSizer* RadioRow(wxWindow* parent, std::initializer_list<Radio> radios) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  long style = wxRB_GROUP;
  std::size_t left = radios.size();
  for (const Radio& radio : radios) {
    auto* button =
        new wxRadioButton(parent, radio.id, radio.text, wxDefaultPosition, wxDefaultSize, style);
    style = 0;
    row->Add(button, 0, --left ? wxRIGHT : 0, 10);
  }
  return row;
}

TextFieldRow LabelledTextRow(wxWindow* parent, std::initializer_list<LabelledText> fields,
                             const char* closing, long style) {
  TextFieldRow made;
  made.row = new wxBoxSizer(wxHORIZONTAL);
  for (const LabelledText& field : fields) {
    made.row->Add(Label(parent, field.label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* edit = new wxTextCtrl(parent, field.id, field.text, wxDefaultPosition,
                                wxSize(field.width, -1), style);
    made.row->Add(edit, 0, wxRIGHT, field.gap);
    made.edits.push_back(edit);
  }
  made.row->Add(Label(parent, closing), 0, wxALIGN_CENTER_VERTICAL);
  return made;
}

}  // namespace platform
