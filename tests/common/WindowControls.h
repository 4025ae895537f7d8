#pragma once
// For window tests: a control of a window by its design id, an event fired at it as a user's
// action would fire it, and the text of an edit.

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>

#include "platform/ControlIds.h"

template <typename T>
T* Control(wxWindow& window, int id) {
  auto* control = dynamic_cast<T*>(window.FindWindow(platform::WindowId(id)));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

inline void Fire(wxWindow& window, wxEventType type, int designId) {
  int id = platform::WindowId(designId);
  wxCommandEvent event(type, id);
  event.SetEventObject(window.FindWindow(id));
  window.GetEventHandler()->ProcessEvent(event);
}

inline std::string Value(wxWindow& window, int id) {
  return Control<wxTextCtrl>(window, id)->GetValue().utf8_string();
}
