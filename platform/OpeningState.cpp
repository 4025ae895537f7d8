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

#include <algorithm>
#include <array>

namespace platform {
namespace {

using Value = OpeningState::Value;

// How one kind of control gives its value and takes it back without sending its event.
struct ControlKind {
  bool (*is)(wxWindow& control);
  Value (*get)(wxWindow& control);
  void (*put)(wxWindow& control, const Value& value);
};

template <class Control>
bool Is(wxWindow& control) {
  return dynamic_cast<Control*>(&control) != nullptr;
}

template <class Control>
Control& As(wxWindow& control) {
  return static_cast<Control&>(control);
}

// An editable combo box keeps its text (its list may be filled anew meanwhile), a read-only one
// its selection. A radio button is set only where it was checked, which clears its group's
// others. A combo box is a choice in this library: it comes first in the table.
const std::array<ControlKind, 8> kKinds = {{
    {Is<wxComboBox>,
     [](wxWindow& c) -> Value {
       auto& combo = As<wxComboBox>(c);
       return std::pair(combo.GetValue(), combo.GetSelection());
     },
     [](wxWindow& c, const Value& v) {
       auto& combo = As<wxComboBox>(c);
       const auto& [text, selection] = std::get<std::pair<wxString, int>>(v);
       if (combo.HasFlag(wxCB_READONLY) && selection >= 0 &&
           static_cast<unsigned>(selection) < combo.GetCount())
         combo.SetSelection(selection);
       else
         combo.ChangeValue(text);
     }},
    {Is<wxChoice>, [](wxWindow& c) -> Value { return As<wxChoice>(c).GetSelection(); },
     [](wxWindow& c, const Value& v) { As<wxChoice>(c).SetSelection(std::get<int>(v)); }},
    {Is<wxRadioButton>, [](wxWindow& c) -> Value { return As<wxRadioButton>(c).GetValue(); },
     [](wxWindow& c, const Value& v) {
       if (std::get<bool>(v)) As<wxRadioButton>(c).SetValue(true);
     }},
    {Is<wxCheckBox>, [](wxWindow& c) -> Value { return As<wxCheckBox>(c).GetValue(); },
     [](wxWindow& c, const Value& v) { As<wxCheckBox>(c).SetValue(std::get<bool>(v)); }},
    {Is<wxToggleButton>, [](wxWindow& c) -> Value { return As<wxToggleButton>(c).GetValue(); },
     [](wxWindow& c, const Value& v) { As<wxToggleButton>(c).SetValue(std::get<bool>(v)); }},
    {Is<wxSlider>, [](wxWindow& c) -> Value { return As<wxSlider>(c).GetValue(); },
     [](wxWindow& c, const Value& v) { As<wxSlider>(c).SetValue(std::get<int>(v)); }},
    {Is<wxSpinCtrl>, [](wxWindow& c) -> Value { return As<wxSpinCtrl>(c).GetValue(); },
     [](wxWindow& c, const Value& v) { As<wxSpinCtrl>(c).SetValue(std::get<int>(v)); }},
    {Is<wxTextCtrl>, [](wxWindow& c) -> Value { return As<wxTextCtrl>(c).GetValue(); },
     [](wxWindow& c, const Value& v) { As<wxTextCtrl>(c).ChangeValue(std::get<wxString>(v)); }},
}};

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
  for (wxWindow* window : windows)
    for (size_t kind = 0; kind < kKinds.size(); ++kind)
      if (kKinds[kind].is(*window)) {
        controls_.push_back({window, kind, kKinds[kind].get(*window)});
        break;
      }
}

void OpeningState::Restore() const {
  if (!root_) return;
  std::vector<wxWindow*> living;
  Descendants(*root_, living);
  for (const Kept& kept : controls_)
    if (std::find(living.begin(), living.end(), kept.control) != living.end())
      kKinds[kept.kind].put(*kept.control, kept.value);
}

}  // namespace platform
