#pragma once
// The about box: the program's name, version and thanks.

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
 public:
  enum { IDD = 100 };
  explicit CAboutDlg(wxWindow* parent);
};
