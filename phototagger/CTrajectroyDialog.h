#pragma once
// The trajectory of a run on its own map: a worker reads result.ppk and hands every point and
// mark to the dialog, which calls the page; closing stops the drawing.

#include <wx/dialog.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/MessageBridge.h"

class CWeb;
class wxGauge;

class CTrajectroyDialog : public wxDialog {
 public:
  enum ControlId { IDD = 105, IDC_PROGRESS = 1029, IDC_MAP = 1049 };

  CTrajectroyDialog(wxWindow* parent, std::string ppkPath, std::string programFolder,
                    bool chinaMap);
  ~CTrajectroyDialog() override;

  CWeb* Map() const { return map_; }
  bool WorkerEnded() const { return workerEnded_; }
  int CallsMade() const { return callsMade_; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void RequestClose();
  void StartWorker();
  void TrajectoryWorker();
  void Fail();

  std::string ppkPath_;
  std::string programFolder_;
  bool chinaMap_;
  CWeb* map_ = nullptr;
  wxGauge* progress_ = nullptr;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> workerEnded_{false};
  int callsMade_ = 0;
  std::thread worker_;
  platform::MessageBridge bridge_;
};
