#pragma once
// The result dialog of geotagging: one row per tagged picture, the progress and the counts of
// the run, the table ppk.txt and the plots. Modeless; closing only hides it. A run reports to it
// from its worker through posted messages.

#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "phototagger/GeotagRun.h"
#include "platform/MessageBridge.h"

class wxGauge;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

class CGEOTaggedList : public wxDialog {
 public:
  enum ControlId {
    IDD = 103,
    IDC_RESULT_TEXT = 1002,
    IDC_CLOSE = 1023,
    IDC_OUTPUT_DIR = 1026,
    IDC_LIST = 1027,
    IDC_PROGRESS = 1029,
    IDC_VIEW_PLOT = 1055,
    IDC_PPK_TXT = 1056,
  };

  CGEOTaggedList(wxWindow* parent, std::atomic<int>& abortFlag);

  // The start of a run: folder shown, list, progress and text emptied, PPK TXT disabled.
  void StartRun(const std::string& geotagFolder);
  void EndRun();
  // A report for the run's worker; its calls arrive here in order.
  std::unique_ptr<IGeotagReport> PostingReport();

  void SetViewPlot(std::function<void()> viewPlot) { viewPlot_ = std::move(viewPlot); }
  void SetWorkingFolder(const std::string& folder) { workingFolder_ = folder; }
  wxListCtrl* List() const { return list_; }
  int Progress() const;

 private:
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnPpkTxt(wxCommandEvent& event);
  void CloseAsking();
  void SetRow(int index, const GeotagResultRow& row);

  std::atomic<int>& abortFlag_;
  std::function<void()> viewPlot_;
  std::string workingFolder_;
  wxStaticText* folder_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxTextCtrl* result_ = nullptr;
  platform::MessageBridge bridge_;
};
