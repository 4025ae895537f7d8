#pragma once
// The antenna dialog of the position entry: the antenna's measures and how its height was taken.

#include <wx/dialog.h>

class CAntennSet : public wxDialog {
 public:
  // The position it is opened for; nothing derives an antenna height from the measures yet.
  CAntennSet(wxWindow* parent, double latitude, double longitude, double height);
};
