#pragma once
// "Data Recording Status": whether the receiver logs to its own storage, with buttons to start
// and end that logging. It polls "showconfig datalog" once a second while shown and logging.

#include <wx/dialog.h>
#include <wx/timer.h>

#include "stationdesk/core/app/StatusTexts.h"
#include "stationdesk/core/download/DownloadReplies.h"

class LinkControl;

class CDataRecording : public wxDialog {
 public:
  static constexpr int kTimerId = 15;
  static constexpr int kPollMs = 1000;

  CDataRecording(wxWindow* parent, LinkControl& links);
  ~CDataRecording() override;

  void OnInitDialog();
  void OnTimer();
  void OnBnClickedOpen();
  void OnBnClickedClose();
  // After each WM_DATALOG_STATE.
  void UpdateStatus(const std::string& fileName, uint64_t sizeBytes, const std::string& state,
                    int64_t freeKb);
  void UpdateStatus(const DatalogStatus& status);

  void SetStatusPolling(bool on) { statusPolling_ = on; }
  bool StatusPolling() const { return statusPolling_; }

 private:
  LinkControl& links_;
  wxTimer timer_;
  bool statusPolling_ = false;
};
