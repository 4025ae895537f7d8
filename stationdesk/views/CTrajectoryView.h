#pragma once
// "Trajectory -- (GPGGA)": the track of the GGA fixes with its toolbar.

#include <wx/toolbar.h>

#include <functional>
#include <string>

#include "stationdesk/config/CMarkSetting.h"
#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/TrajectoryModel.h"

class CTrajectoryView : public CBaseWatchView {
 public:
  // The toolbar's commands, by the numbers of its design.
  enum Command : int {
    kErase = 32809,
    kUnitTenthSecond = 32824,
    kUnitSecond = 32823,
    kUnitMinute = 32822,
    kZoomIn = 32836,
    kZoomOut = 32837,
    kFilterSingle = 32847,
    kFilterDgps = 32848,
    kFilterFloat = 32850,
    kFilterFix = 32849,
    kFilterOther = 32846,
    kAveraging = 32851,
    kMarks = 32864,
    kDrag = 32871,
    kStatistics = 32873,
    kMetres = 32875,
  };

  // The marks dialog keeps its marks in the settings file.
  CTrajectoryView(wxWindow* parent, WatchPaneContext& context, const std::string& settingsFilePath);
  ~CTrajectoryView() override;

  // The map view's track goes with the pane's (the toolbar's erase and the track limit).
  void SetMapClear(std::function<void()> clearMap) { clearMap_ = std::move(clearMap); }
  // "AVG" shows the main frame's position-averaging dialog.
  void SetShowAveraging(std::function<void()> show) { showAveraging_ = std::move(show); }

  // WM_TRACK_POINT and WM_TRACK_CLEAR.
  void OnTrackPoint(const MapTrackData& point);
  void OnTrackClear();
  // The toolbar's commands (also for tests).
  void RunCommand(int command);

  TrajectoryModel& Model() { return model_; }
  wxToolBar* ToolBar() const { return toolbar_; }
  CMarkSetting& MarkSetting() { return *markSetting_; }

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;
  int PictureTop() const override;
  bool BoxesActive() const override { return !model_.DragMode(); }

 private:
  void CreateToolBar();
  void LayOutToolBar();
  void OnEraseTrajectory();
  void OnUpdateTool(wxUpdateUIEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnDragStart(wxMouseEvent& event);
  void OnDragEnd(wxMouseEvent& event);
  void OnMarksChanged(const MarkSettingsFile& marks, bool centreChanged);

  TrajectoryModel model_;
  TrajectorySizes sizes_;
  wxToolBar* toolbar_ = nullptr;
  std::function<void()> clearMap_;
  std::function<void()> showAveraging_;
  wxPoint dragStart_;
  CMarkSetting* markSetting_ = nullptr;
};
