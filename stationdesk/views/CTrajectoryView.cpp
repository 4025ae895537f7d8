#include "stationdesk/views/CTrajectoryView.h"

#include <wx/artprov.h>

#include <algorithm>

#include "platform/WindowPlacement.h"
#include "stationdesk/core/StationdeskIds.h"

namespace {

struct ToolRow {
  int command;
  const char* label;
  const char* tip;
  bool check;
};

const ToolRow kTools[] = {
    {CTrajectoryView::kErase, "Erase", "Clear the trac point both in trajectory and map.", false},
    {CTrajectoryView::kUnitTenthSecond, "0.1\"", "0.1\"/0.1m", true},
    {CTrajectoryView::kUnitSecond, "1\"", "1\"/10m", true},
    {CTrajectoryView::kUnitMinute, "1'", "1'/1000m", true},
    {CTrajectoryView::kZoomIn, "+", "Zoom In", false},
    {CTrajectoryView::kZoomOut, "-", "Zoom Out", false},
    {CTrajectoryView::kFilterSingle, "SIN", "Single", true},
    {CTrajectoryView::kFilterDgps, "DGPS", "DGPS", true},
    {CTrajectoryView::kFilterFloat, "FLT", "Float", true},
    {CTrajectoryView::kFilterFix, "FIX", "Fix", true},
    {CTrajectoryView::kFilterOther, "OTH", "Other", true},
    {CTrajectoryView::kAveraging, "AVG", "Position averaging for base stations", false},
    {CTrajectoryView::kMarks, "MARK", "Mark a konwn position", false},
    {CTrajectoryView::kDrag, "Drag", "Drag", true},
    {CTrajectoryView::kStatistics, "Rate", "Rate For type", true},
    {CTrajectoryView::kMetres, "ENU", "ENU DIFF(Metre)", true},
};

struct FilterRow {
  int command;
  int bit;
};
constexpr FilterRow kFilters[] = {
    {CTrajectoryView::kFilterSingle, 0}, {CTrajectoryView::kFilterDgps, 1},
    {CTrajectoryView::kFilterFix, 2},    {CTrajectoryView::kFilterFloat, 3},
    {CTrajectoryView::kFilterOther, 4},
};

struct UnitRow {
  int command;
  int units;
};
constexpr UnitRow kUnits[] = {{CTrajectoryView::kUnitTenthSecond, 36000},
                              {CTrajectoryView::kUnitSecond, 3600},
                              {CTrajectoryView::kUnitMinute, 60}};

}  // namespace

CTrajectoryView::CTrajectoryView(wxWindow* parent, WatchPaneContext& context,
                                 const std::string& settingsFilePath)
    : CBaseWatchView(
          parent, context, WatchPane::Trajectory,
          {{&context.state.arrivals.gpgga, "log gpgga ontime 1\r\n", "unlog gpgga\r\n"}}),
      sizes_(TrajectorySizes::ForScale(context.screenScale)) {
  CreateToolBar();
  markSetting_ = new CMarkSetting(this, settingsFilePath,
                                  [this](const MarkSettingsFile& marks, bool centreChanged) {
                                    OnMarksChanged(marks, centreChanged);
                                  });
  bridge_.Register(WM_TRACK_POINT, [this](platform::Message& message) -> intptr_t {
    LinkMessage* link = LinkMessageOf(message);
    if (const MapTrackData* fix = link ? link->PayloadAs<MapTrackData>() : nullptr)
      OnTrackPoint(*fix);
    return 0;
  });
  bridge_.Register(WM_TRACK_CLEAR, [this](platform::Message&) -> intptr_t {
    OnTrackClear();
    return 0;
  });
  bridge_.Register(WM_TRACK_SET_UNIT, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message)) model_.SetUnit(static_cast<int>(link->lParam));
    return 0;
  });
  Bind(wxEVT_MOUSEWHEEL, &CTrajectoryView::OnWheel, this);
  Bind(wxEVT_LEFT_DOWN, &CTrajectoryView::OnDragStart, this);
  Bind(wxEVT_LEFT_UP, &CTrajectoryView::OnDragEnd, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOutToolBar();
    Refresh(false);
    event.Skip();
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  context_.sink.SetTarget(LinkTarget::TrajectoryView, bridge_.GetTarget());
}

CTrajectoryView::~CTrajectoryView() {
  context_.sink.RemoveTarget(LinkTarget::TrajectoryView);
}

void CTrajectoryView::CreateToolBar() {
  toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NOICONS);
  for (const ToolRow& row : kTools) {
    toolbar_->AddTool(WxId(row.command), row.label, wxNullBitmap, row.tip,
                      row.check ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  toolbar_->Realize();
  LayOutToolBar();
  // The pane's own commands stay here: the frame's erase of the same number is another one.
  toolbar_->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
    for (const ToolRow& row : kTools)
      if (WxId(row.command) == event.GetId()) RunCommand(row.command);
  });
  toolbar_->Bind(wxEVT_UPDATE_UI, &CTrajectoryView::OnUpdateTool, this);
}

// At the toolbar's own height: created at the default size it is a strip without its buttons.
// A pane not yet laid out (a pixel or two wide) has no room even for its overflow arrow: the
// toolbar waits hidden until it has, as the toolkit cannot lay it out narrower.
void CTrajectoryView::LayOutToolBar() {
  const int height = toolbar_->GetBestSize().GetHeight();
  const int width = GetClientSize().GetWidth();
  const bool room = width >= height;
  if (room) toolbar_->SetSize(0, 0, width, height);
  toolbar_->Show(room);
}

int CTrajectoryView::PictureTop() const {
  return toolbar_ ? toolbar_->GetSize().GetHeight() : 0;
}

void CTrajectoryView::OnUpdateTool(wxUpdateUIEvent& event) {
  for (const UnitRow& u : kUnits)
    if (WxId(u.command) == event.GetId()) event.Check(model_.UnitsPerDegree() == u.units);
  for (const FilterRow& f : kFilters)
    if (WxId(f.command) == event.GetId()) event.Check(model_.QualityFilter() & (1 << f.bit));
  if (event.GetId() == WxId(kDrag)) event.Check(model_.DragMode());
  if (event.GetId() == WxId(kStatistics)) event.Check(model_.ShowStatistics());
  if (event.GetId() == WxId(kMetres)) event.Check(model_.MetreMode());
}

void CTrajectoryView::RunCommand(int command) {
  for (const UnitRow& u : kUnits)
    if (u.command == command) {
      model_.SetUnit(u.units);
      Refresh(false);
      return;
    }
  for (const FilterRow& f : kFilters)
    if (f.command == command) return model_.ToggleFilter(f.bit);
  switch (command) {
    case kErase:
      return OnEraseTrajectory();
    case kZoomIn:
      model_.ZoomIn();
      break;
    case kZoomOut:
      model_.ZoomOut();
      break;
    case kDrag:
      model_.ToggleDrag();
      SetCursor(model_.DragMode() ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
      return;
    case kStatistics:
      return model_.ToggleStatistics();
    case kMetres:
      return model_.ToggleMetreMode();
    case kAveraging:
      if (showAveraging_) showAveraging_();
      return;
    case kMarks:
      platform::ShowOverOwner(*markSetting_);
      return;
    default:
      return;
  }
  Refresh(false);
}

void CTrajectoryView::OnTrackPoint(const MapTrackData& point) {
  if (!model_.AddPoint(point, context_.Tick(), context_.settings.trajectoryLimit)) {
    Refresh(false);
    if (clearMap_) clearMap_();
  }
}

// The main frame's erase; the marks' offsets are dropped with the origin in both erases.
void CTrajectoryView::OnTrackClear() {
  model_.Clear();
  Refresh(false);
}

void CTrajectoryView::OnEraseTrajectory() {
  OnTrackClear();
  if (clearMap_) clearMap_();
}

void CTrajectoryView::OnMarksChanged(const MarkSettingsFile& marks, bool centreChanged) {
  model_.SetMarks(marks.Marks(), marks.CentreType());
  if (centreChanged) model_.Recentre();
  Refresh(false);
}

void CTrajectoryView::OnWheel(wxMouseEvent& event) {
  const int64_t before = model_.XScale();
  model_.Wheel(event.GetWheelRotation());
  if (model_.XScale() != before) Refresh(false);
  event.Skip();
}

void CTrajectoryView::OnDragStart(wxMouseEvent& event) {
  if (!model_.DragMode()) return event.Skip();  // the corner box
  dragStart_ = event.GetPosition();
  if (!HasCapture()) CaptureMouse();
}

void CTrajectoryView::OnDragEnd(wxMouseEvent& event) {
  event.Skip();
  if (HasCapture()) ReleaseMouse();
  if (!model_.DragMode()) return;
  model_.Drag(dragStart_.x, dragStart_.y, event.GetX(), event.GetY());
  Refresh(false);
}

void CTrajectoryView::DrawPicture(cairo_t* cr, int width, int height) {
  model_.Draw(cr, width, height, context_.settings.colours, sizes_);
}
