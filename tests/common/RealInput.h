#pragma once
// For window tests that act as a person does: the pointer moved onto a control and clicked,
// keys typed, all through the X server (wxUIActionSimulator), so that a window a grab, the focus
// or a zero size keeps from its user fails the test. Every step waits on what the input must
// bring about, never on time.

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <string>

#include "tests/common/PumpEvents.h"

class RealInput {
 public:
  // The window is on the screen and at the top, so that input reaches it.
  static bool Shown(wxWindow& window) {
    wxTopLevelWindow* top = TopOf(window);
    if (top) top->Raise();
    return Pump([&] { return window.IsShownOnScreen(); });
  }

  // The window is shown and its top-level window has the keyboard, so that keys reach it. With
  // no window manager the server gives the keyboard only to a window already mapped: the raise
  // is asked again once the window is on the screen.
  static bool Focused(wxWindow& window) {
    wxTopLevelWindow* top = TopOf(window);
    if (!top || !Pump([&] { return window.IsShownOnScreen(); })) return false;
    top->Raise();
    return Pump([&] { return top->IsActive(); });
  }

  // The pointer at a point of the screen, as the server sees it.
  bool MoveTo(const wxPoint& screen) {
    sim_.MouseMove(screen);
    return Pump([&] { return wxGetMousePosition() == screen; });
  }

  // A left click at a point of a window (its client area).
  bool ClickAt(wxWindow& window, const wxPoint& client) {
    if (!MoveTo(window.ClientToScreen(client))) return false;
    return sim_.MouseClick();
  }

  // A left click in the middle of a control; false when it has no area on the screen.
  bool Click(wxWindow* control) {
    EXPECT_NE(control, nullptr);
    if (!control || !Shown(*control)) return false;
    wxSize size = control->GetClientSize();
    EXPECT_GT(size.GetWidth(), 0);
    EXPECT_GT(size.GetHeight(), 0);
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return false;
    return ClickAt(*control, wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
  }

  // A click into a field, which then has the keyboard.
  bool ClickIntoField(wxWindow* field) {
    return Click(field) && Pump([&] { return HasFocus(field); });
  }

  // The check box of a row of a report list, clicked where it is drawn.
  bool ClickRowCheckBox(wxListCtrl& list, long row) {
    wxPoint box;
    if (!Shown(list) || !RowCheckBox(list, row, box)) return false;
    if (!MoveTo(box)) return false;
    return sim_.MouseClick();
  }

  // A cell of a report list, clicked in its middle.
  bool ClickCell(wxListCtrl& list, long row, int column) {
    wxRect cell;
    if (!Shown(list) || !list.GetSubItemRect(row, column, cell, wxLIST_RECT_LABEL)) return false;
    return ClickAt(list, wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
  }

  bool Type(const std::string& text) { return sim_.Text(text.c_str()); }
  bool Key(int keycode, int modifiers = wxMOD_NONE) { return sim_.Char(keycode, modifiers); }
  // The focused control's item with that text, chosen with the keyboard.
  bool Choose(const std::string& text) { return sim_.Select(wxString::FromUTF8(text)); }

  static bool HasFocus(wxWindow* window) {
    for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
      if (focus == window) return true;
    return false;
  }

 private:
  static wxTopLevelWindow* TopOf(wxWindow& window) {
    return dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&window));
  }

  // The generic list draws the box at the left of the row, a small margin in.
  static bool RowCheckBox(wxListCtrl& list, long row, wxPoint& screen) {
    wxRect rect;
    if (!list.GetItemRect(row, rect)) return false;
    wxSize box = wxRendererNative::Get().GetCheckBoxSize(&list);
    screen = list.ClientToScreen(
        wxPoint(rect.x + kCheckBoxMargin + box.GetWidth() / 2, rect.y + rect.height / 2));
    return true;
  }

  static constexpr int kCheckBoxMargin = 4;
  wxUIActionSimulator sim_;
};
