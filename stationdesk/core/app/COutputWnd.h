#pragma once
// The output pane: the tabs "Text Console", "Track Info" and "Log", and the command line below
// them. Every thread writes into it through WM_OUTPUT_TEXT to the main frame.

#include <wx/aui/auibook.h>
#include <wx/panel.h>

#include <array>
#include <atomic>
#include <string>

#include "platform/Clock.h"
#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/app/CCommandEdit.h"
#include "stationdesk/core/app/COutputList.h"
#include "stationdesk/core/app/OutputSave.h"

class ILinkSink;

class COutputWnd : public wxPanel {
 public:
  static constexpr int kCommandHeight = 40;

  COutputWnd(wxWindow* parent, size_t outputLimit, ICommandLinePort& commandPort,
             const platform::Clock& clock, const RecordingFlags& recording, ILinkSink& sink,
             std::string settingsFilePath);

  void AddTextLine(const std::string& text);
  void AddTrackLine(const std::string& text);
  // Time-stamped; copied to the log file when OUTPUT_TYPE has bit 1.
  void AddLogLine(const std::string& text);
  // Lines added meanwhile are shown together, in one layout of each list.
  void BeginBatch();
  void EndBatch();
  SaveResult SaveListToFile(OutputTab tab);

  void ToggleAutoScroll() { autoScroll_ = !autoScroll_; }
  bool AutoScroll() const { return autoScroll_; }
  COutputList& List(OutputTab tab) { return *lists_[tab]; }
  void SetOutputLimit(size_t limit) {
    for (COutputList* list : lists_) list->SetLimit(limit);
  }
  CCommandEdit& CommandEdit() { return *commandEdit_; }
  wxAuiNotebook& Tabs() { return *tabs_; }
  void ResetListFonts();

 private:
  void OnSize(wxSizeEvent& event);
  void FitCommandLine(int width);
  void ShowContextMenu(COutputList& list, const wxPoint& point);
  void CopyToClipboard(const std::string& text);
  void Append(OutputTab tab, const std::string& text);

  const platform::Clock& clock_;
  const RecordingFlags& recording_;
  ILinkSink& sink_;
  std::string settingsFilePath_;
  wxAuiNotebook* tabs_ = nullptr;
  std::array<COutputList*, kOutputTabCount> lists_{};
  CCommandEdit* commandEdit_ = nullptr;
  bool autoScroll_ = true;
};
