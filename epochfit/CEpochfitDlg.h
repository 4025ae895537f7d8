#pragma once
// The main dialog: the user picks the GGA track, the RINEX observation file and the output,
// chooses a result form and presses Process. The work is the mark positioner's.

#include <wx/dialog.h>

#include <string>

class wxChoice;
class wxDropFilesEvent;
class wxTextCtrl;

class CEpochfitDlg : public wxDialog {
 public:
  enum ControlId {
    IDD = 102,
    ID_PROCESS = 1,
    ID_QUIT = 2,
    ID_ABOUT = 16,
    IDC_GGA_FILE = 1000,
    IDC_GGA_OPEN = 1001,
    IDC_SAVE_PATH = 1002,
    IDC_SAVE_AS = 1003,
    IDC_RINEX_FILE = 1004,
    IDC_RINEX_OPEN = 1005,
    IDC_RESULT_FORMAT = 1006,
  };

  explicit CEpochfitDlg(wxWindow* parent);

  // The first dropped file, as a drop on the dialog gives it.
  void TakeDroppedFile(const std::string& path);

 private:
  void OnOpenGga(wxCommandEvent& event);
  void OnOpenRinex(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnProcess(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnClose(wxCloseEvent& event);

  void SetGgaPath(const std::string& path);
  void SetRinexPath(const std::string& path);
  void SetOutputPath(const std::string& path);
  void ProcessFiles();
  void Report(const std::string& text);
  std::string StartFolder(const std::string& field) const;
  std::string PickToOpen(const std::string& field, const char* wildcard);

  wxTextCtrl* ggaEdit_ = nullptr;
  wxTextCtrl* rinexEdit_ = nullptr;
  wxTextCtrl* saveEdit_ = nullptr;
  wxChoice* formatChoice_ = nullptr;
  // The runs use these paths only; the edit fields just show them.
  std::string ggaPath_;
  std::string rinexPath_;
  std::string outputPath_;
  std::string lastFolder_;  // where the last pick was made
};
