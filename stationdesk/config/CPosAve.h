#pragma once
// "Position averaging for base stations": collects GGA fixes, averages them on a worker and sends
// the result as the receiver's fixed position. Modeless; the main frame shows it.

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/PositionAverager.h"

class CPosAve : public wxDialog {
 public:
  CPosAve(wxWindow* parent, ConfigDialogContext& context);
  ~CPosAve() override;

  void OnStartStop();
  void OnBnClickedStop();
  void OnFixPosition();
  void OnFormat(int format);
  // A fix of the position handler while the run is armed.
  void OnPositionFix(double latitude, double longitude, double height, double undulation);
  // The wizard's position dialog takes the result instead while it is open.
  void SetResultTarget(std::function<void(const AveragedPosition&)> target) {
    resultTarget_ = std::move(target);
  }
  // And its progress bar: every tenth sample, as a share of 1000 of the target.
  void SetProgressTarget(std::function<void(int)> target) { progressTarget_ = std::move(target); }

  PositionAverager& Averager() { return averager_; }
  const AveragedPosition& Result() const { return result_; }

 private:
  void OnAverageDone(const AveragedPosition& result);
  void ShowResult();

  ConfigDialogContext& context_;
  PositionAverager averager_;
  AveragedPosition result_;
  bool workerStarted_ = false;
  int format_ = 0;
  std::function<void(const AveragedPosition&)> resultTarget_;
  std::function<void(int)> progressTarget_;

  wxChoice* samples_ = nullptr;
  wxTextCtrl* deviation_ = nullptr;
  wxTextCtrl* output_ = nullptr;
  wxStaticText* begin_ = nullptr;
  wxStaticText* end_ = nullptr;
};
