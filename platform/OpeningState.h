#pragma once
// What the choices of a window were when it opened: the value of every control in it (radio
// buttons, check boxes, toggles, fields, lists to choose from, sliders, spin boxes), put back as
// they were when the user leaves with Cancel, Escape or the close box. Putting back sends none of
// the controls' events: the window then brings what it derives from them in line itself.

#include <wx/string.h>

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

class wxWindow;

namespace platform {

class OpeningState {
 public:
  using Value = std::variant<bool, int, wxString, std::pair<wxString, int>>;

  // The values of every control inside root, root included.
  void Take(wxWindow& root);
  // Each control as it was at Take; a control since destroyed is not touched. root must live
  // from Take on (the owner of this state is root or inside it).
  void Restore() const;

 private:
  struct Kept {
    wxWindow* control;
    size_t kind;  // in the table of control kinds
    Value value;
  };

  wxWindow* root_ = nullptr;
  std::vector<Kept> controls_;
};

}  // namespace platform
