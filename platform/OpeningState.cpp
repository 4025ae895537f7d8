#include "platform/OpeningState.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

namespace platform {
namespace {

bool StillThere(wxWindow* control, const std::vector<wxWindow*>& living) {
  for (wxWindow* window : living)
    if (window == control) return true;
  return false;
}

void Descendants(wxWindow& root, std::vector<wxWindow*>& out) {
  out.push_back(&root);
  for (wxWindow* child : root.GetChildren()) Descendants(*child, out);
}

}  // namespace

void OpeningState::Take(wxWindow& root) {
  root_ = &root;
  controls_.clear();
  std::vector<wxWindow*> windows;
  Descendants(root, windows);
  for (wxWindow* window : windows) Keep(*window);
}

// A combo box is a choice in this library: it is asked first. An editable one keeps its text
// (its list may be filled anew meanwhile), a read-only one its selection.
void OpeningState::Keep(wxWindow& control) {
  if (auto* combo = dynamic_cast<wxComboBox*>(&control))
    controls_.push_back({&control, combo->GetValue(), combo->GetSelection()});
  else if (auto* choice = dynamic_cast<wxChoice*>(&control))
    controls_.push_back({&control, choice->GetSelection()});
  else if (auto* radio = dynamic_cast<wxRadioButton*>(&control))
    controls_.push_back({&control, radio->GetValue()});
  else if (auto* box = dynamic_cast<wxCheckBox*>(&control))
    controls_.push_back({&control, box->GetValue()});
  else if (auto* toggle = dynamic_cast<wxToggleButton*>(&control))
    controls_.push_back({&control, toggle->GetValue()});
  else if (auto* slider = dynamic_cast<wxSlider*>(&control))
    controls_.push_back({&control, slider->GetValue()});
  else if (auto* spin = dynamic_cast<wxSpinCtrl*>(&control))
    controls_.push_back({&control, spin->GetValue()});
  else if (auto* text = dynamic_cast<wxTextCtrl*>(&control))
    controls_.push_back({&control, text->GetValue()});
}

void OpeningState::Restore() const {
  if (!root_) return;
  std::vector<wxWindow*> living;
  Descendants(*root_, living);
  for (const Kept& kept : controls_) {
    wxWindow* control = kept.control;
    if (!StillThere(control, living)) continue;
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
      const wxString& text = std::get<wxString>(kept.value);
      if (combo->HasFlag(wxCB_READONLY) && kept.selection >= 0 &&
          static_cast<unsigned>(kept.selection) < combo->GetCount())
        combo->SetSelection(kept.selection);
      else
        combo->ChangeValue(text);
    } else if (auto* choice = dynamic_cast<wxChoice*>(control)) {
      choice->SetSelection(std::get<int>(kept.value));
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
      // The checked one of each group is set, which clears the others.
      if (std::get<bool>(kept.value)) radio->SetValue(true);
    } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
      box->SetValue(std::get<bool>(kept.value));
    } else if (auto* toggle = dynamic_cast<wxToggleButton*>(control)) {
      toggle->SetValue(std::get<bool>(kept.value));
    } else if (auto* slider = dynamic_cast<wxSlider*>(control)) {
      slider->SetValue(std::get<int>(kept.value));
    } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
      spin->SetValue(std::get<int>(kept.value));
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
      text->ChangeValue(std::get<wxString>(kept.value));
    }
  }
}

}  // namespace platform
