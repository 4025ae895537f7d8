// Leaving a window without OK, through real keys and clicks: Escape reaches the window's cancel
// wherever the focus is unless a control takes it, and the controls go back to their values at
// opening without their events.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <vector>

#include "platform/OpeningState.h"
#include "platform/WindowDismiss.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"

namespace {

// A dialog with a tab strip and one control of every kind the state keeps on its page.
class Form {
 public:
  // Every control is created with a value that ChangeEverything later moves away from, so a
  // control that was not restored shows up in the test. The order matters: the column needs all
  // the pointers set, and the event counter is bound last.
  Form() : dialog(new wxDialog(nullptr, wxID_ANY, "Form")) {
    auto* tabs = new wxNotebook(dialog, wxID_ANY);
    auto* page = new wxPanel(tabs);
    tabs->AddPage(page, "First");
    tabs->AddPage(new wxPanel(tabs), "Second");
    text = new wxTextCtrl(page, wxID_ANY, "typed");
    box = new wxCheckBox(page, wxID_ANY, "box");
    first =
        new wxRadioButton(page, wxID_ANY, "first", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    second = new wxRadioButton(page, wxID_ANY, "second");
    third = new wxRadioButton(page, wxID_ANY, "third");
    const wxString items[] = {"one", "two", "three"};
    choice = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, items);
    readOnly = new wxComboBox(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 3, items,
                              wxCB_READONLY);
    editable = new wxComboBox(page, wxID_ANY, "port", wxDefaultPosition, wxDefaultSize, 3, items);
    slider = new wxSlider(page, wxID_ANY, 20, 0, 100);
    spin = new wxSpinCtrl(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                          100, 7);
    toggle = new wxToggleButton(page, wxID_ANY, "loop");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Controls() reads the member pointers, which have no value until the lines above assign them,
    // so this loop cannot move up.
    for (wxWindow* control : Controls()) column->Add(control);
    page->SetSizer(column);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(tabs, 1, wxEXPAND);
    dialog->SetSizer(outer);
    dialog->SetSize(dialog->FromDIP(wxSize(360, 560)));
    this->tabs = tabs;
    first->SetValue(true);
    choice->SetSelection(0);
    readOnly->SetSelection(1);
    // Command events climb from a control through the page and the tab strip to the dialog, so one
    // handler there counts them for all the controls. Binding after the starting values are set
    // keeps those out of the count.
    const auto count = [this](wxEvent&) { ++events; };
    dialog->Bind(wxEVT_TEXT, count);
    dialog->Bind(wxEVT_CHECKBOX, count);
    dialog->Bind(wxEVT_RADIOBUTTON, count);
    dialog->Bind(wxEVT_CHOICE, count);
    dialog->Bind(wxEVT_COMBOBOX, count);
    dialog->Bind(wxEVT_SLIDER, count);
    dialog->Bind(wxEVT_SPINCTRL, count);
    dialog->Bind(wxEVT_TOGGLEBUTTON, count);
  }
  // Destroying the dialog takes its child controls with it, so none of the raw pointers may be
  // used once the form is gone.
  ~Form() { dialog->Destroy(); }

  std::vector<wxWindow*> Controls() const {
    return {text, box, first, second, third, choice, readOnly, editable, slider, spin, toggle};
  }

  // Setting the third radio button clears the first through their group, so one call alters both.
  // The text fields use ChangeValue because SetValue would send a text event.
  void ChangeEverything() {
    text->ChangeValue("changed");
    box->SetValue(true);
    third->SetValue(true);
    choice->SetSelection(2);
    readOnly->SetSelection(2);
    editable->ChangeValue("/dev/ttyUSB0");
    slider->SetValue(80);
    spin->SetValue(50);
    toggle->SetValue(true);
  }

  wxDialog* dialog;
  wxNotebook* tabs = nullptr;
  wxTextCtrl* text;
  wxCheckBox* box;
  wxRadioButton *first, *second, *third;
  wxChoice* choice;
  wxComboBox *readOnly, *editable;
  wxSlider* slider;
  wxSpinCtrl* spin;
  wxToggleButton* toggle;
  int events = 0;
};

TEST(OpeningState, GivesBackEveryControlAsItWasWithoutItsEvents) {
  Form form;
  platform::OpeningState opening;
  opening.Take(*form.dialog);
  form.ChangeEverything();
  // Clears whatever ChangeEverything may have raised, so the final count belongs to Restore alone.
  form.events = 0;
  opening.Restore();
  EXPECT_EQ(form.text->GetValue(), "typed");
  EXPECT_FALSE(form.box->GetValue());
  EXPECT_TRUE(form.first->GetValue());
  EXPECT_FALSE(form.second->GetValue());
  EXPECT_FALSE(form.third->GetValue());
  EXPECT_EQ(form.choice->GetSelection(), 0);
  EXPECT_EQ(form.readOnly->GetSelection(), 1);
  EXPECT_EQ(form.editable->GetValue(), "port");
  EXPECT_EQ(form.slider->GetValue(), 20);
  EXPECT_EQ(form.spin->GetValue(), 7);
  EXPECT_FALSE(form.toggle->GetValue());
  EXPECT_EQ(form.events, 0);
}

// Escape with the focus on the tab strip and in each control reaches the window's cancel; a
// control that handles Escape itself keeps it; other keys go on.
TEST(WindowDismiss, EscapeRunsTheCancelWhereverTheFocusIs) {
  Form form;
  int cancels = 0;
  platform::DismissRuns(*form.dialog, [&] { ++cancels; });
  form.dialog->Show();
  // Real keys go to whichever window has the focus, so the test stops here if the dialog did not
  // get it.
  ASSERT_TRUE(RealInput::Focused(*form.dialog));
  RealInput input;
  std::vector<wxWindow*> focused = {form.tabs,   form.text,     form.box,      form.first,
                                    form.choice, form.readOnly, form.editable, form.slider,
                                    form.spin,   form.toggle};
  for (wxWindow* control : focused) {
    SCOPED_TRACE(control->GetClassInfo()->GetClassName());
    // The focus may arrive only after events have been handled, so the test waits for it before
    // pressing the key; otherwise Escape could land in the previous control.
    control->SetFocus();
    ASSERT_TRUE(Pump([&] { return RealInput::HasFocus(control); }));
    // Each control is measured from the count at its own turn, so one missed Escape does not fail
    // the controls after it.
    const int before = cancels;
    ASSERT_TRUE(input.Key(WXK_ESCAPE));
    EXPECT_TRUE(Pump([&] { return cancels == before + 1; }));
  }

  bool keptByTheField = false;
  // Escape is not skipped, so it ends here and never climbs to the dialog. Other keys are skipped,
  // without which the "x" typed below would not reach the field.
  form.text->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      keptByTheField = true;
    else
      event.Skip();
  });
  ASSERT_TRUE(input.ClickIntoField(form.text));
  const int before = cancels;
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return keptByTheField; }));
  // The "x" is sent after Escape, so once it shows in the field an unchanged cancel count means
  // Escape was really kept, not merely still on its way.
  ASSERT_TRUE(input.Type("x"));
  ASSERT_TRUE(Pump([&] { return form.text->GetValue().EndsWith("x"); }));
  EXPECT_EQ(cancels, before);

  // The close box runs it too, and the window stays for cancel to decide.
  form.dialog->Close();
  // Close() calls its handlers before it returns, so no pumping is needed. The count still stood
  // at its earlier value, hence exactly one more.
  EXPECT_EQ(cancels, before + 1);
  EXPECT_TRUE(form.dialog->IsShown());
}

}  // namespace
