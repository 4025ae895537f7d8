#pragma once
// Obsmill's main dialog: the user picks a source file or a batch file, the save folder, the
// source format and the options, and presses Process. The conversion runs on a worker thread;
// its boxes, progress and the start-time question reach the window thread through the bridge.

#include "obsmill/CApproxTimeDlg.h"
#include "obsmill/ConversionRequest.h"
#include "platform/Clock.h"
#include "platform/MessageBridge.h"

#include <wx/dialog.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class wxCheckBox;
class wxChoice;
class wxDropFilesEvent;
class wxGauge;
class wxTextCtrl;

class CConverterDlg : public wxDialog {
 public:
  enum ControlId {
    IDD = 102,
    ID_PROCESS = 1,
    ID_QUIT = 2,
    ID_ABOUT = 16,
    IDC_SOURCE = 1000,
    IDC_OPEN = 1001,
    IDC_SAVE_PATH = 1002,
    IDC_SAVE_AS = 1003,
    IDC_SOURCE_FORMAT = 1004,
    IDC_STATION = 1011,
    IDC_EPOCHS = 1012,
    IDC_MARKER = 1013,
    IDC_INTERVAL = 1014,
    IDC_TIME_INTERVAL = 1015,
    IDC_VERSION = 1017,
    IDC_GPS = 1019,
    IDC_GLO = 1020,
    IDC_BDS = 1021,
    IDC_TEMPLATE = 1022,
    IDC_POS = 1023,
    IDC_GAL = 1024,
    IDC_SHARE_READ = 1025,
  };

  using Converter = std::function<ConversionResult(const ConversionRequest&, LeapSecondCarry&,
                                                   ConversionProgress*)>;

  // The clock proposes the start time of a recording without a date of its own and dates the
  // conversions.
  CConverterDlg(wxWindow* parent, const platform::Clock& clock);
  ~CConverterDlg() override;

  void TakeDroppedFile(const std::string& path);
  // The list's choice; none until a file or the user picks one.
  std::optional<SourceFormat> SelectedSourceFormat() const;
  // The request the controls describe, read on the window thread.
  ConversionRequest RequestFromControls() const;
  bool Running() const { return running_.load(); }
  // Tests put their own conversion in place of the real one.
  void SetConverter(Converter converter) { converter_ = std::move(converter); }

 private:
  void OnOpen(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnProcess(wxCommandEvent& event);
  void OnTimeInterval(wxCommandEvent& event);
  void OnWriteTemplate(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnClose(wxCloseEvent& event);

  void ChooseSourcePath(const std::string& path);
  // Worker side.
  void RunSingle(ConversionRequest request);
  void RunBatch(ConversionRequest request, std::string batchPath);
  void ConvertOne(const ConversionRequest& request, ApproxStartTime& startTime);
  bool AskStartTime(const std::string& sourcePath, ApproxStartTime& startTime);
  void Finish();
  void ShowFinished();
  void JoinWorker();

  wxTextCtrl* source_ = nullptr;
  wxTextCtrl* savePath_ = nullptr;
  wxTextCtrl* station_ = nullptr;
  wxTextCtrl* marker_ = nullptr;
  wxTextCtrl* epochs_ = nullptr;
  wxGauge* shareRead_ = nullptr;
  wxChoice* sourceFormat_ = nullptr;
  wxChoice* interval_ = nullptr;
  wxChoice* version_ = nullptr;
  wxCheckBox* timeInterval_ = nullptr;
  wxCheckBox* gps_ = nullptr;
  wxCheckBox* glo_ = nullptr;
  wxCheckBox* bds_ = nullptr;
  wxCheckBox* gal_ = nullptr;
  wxCheckBox* pos_ = nullptr;

  std::string batchPath_;  // empty: the source is a recording
  const platform::Clock& clock_;
  Converter converter_;
  LeapSecondCarry leap_;  // the worker's only, from run to run
  std::atomic<bool> running_{false};
  // Quit asked during a run: the worker stops at its next frame, then the dialog closes.
  std::atomic<bool> cancel_{false};
  // Some item of the run kept an output file, so its end does not say that nothing was written.
  std::atomic<bool> wroteAnything_{false};
  bool quitting_ = false;
  // The cancel question is open; the run ended while it was.
  bool askingToQuit_ = false;
  bool runEndedWhileAsking_ = false;
  std::thread worker_;
  platform::MessageBridge bridge_;
};

// The dialog mode of the program, on the caller's clock.
int RunConverterDialog(int argc, char** argv, const platform::Clock& clock);
