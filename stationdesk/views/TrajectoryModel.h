#pragma once
// The trajectory pane's track and view: every GGA fix, coloured by fix quality and filtered by
// it, plotted in degrees around the track's centre or in metres around an origin, with zoom,
// drag, statistics and up to four reference marks.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/TrajectoryMark.h"

struct TrajectorySizes {
  int textFont = 0;
  int gridFont = 0;
  int textTop = 0;
  static TrajectorySizes ForScale(double s);
};

// A grid line's label and whether it is a major line.
struct DmsLabel {
  std::string text;
  bool major = false;
};
DmsLabel FormatDms(int64_t value, int unitsPerDegree);

class TrajectoryModel {
 public:
  static constexpr int kStartScale = 500;
  // Well inside cairo's fixed-point range even for the longest tracks.
  static constexpr int64_t kMaxScale = 1000000;
  static constexpr int64_t kHourMs = 3600000;

  struct Point {
    MapTrackData data;
    bool offsetsValid = false;  // east, north, up computed from the current origin
  };

  // A GGA fix. False when it reached the track limit: the track was erased and the map must be
  // cleared too; the point is dropped.
  bool AddPoint(const MapTrackData& point, uint32_t nowTick, int trackLimitHours);
  // The main menu's and the toolbar's erase: track, counters, origin and zoom reset.
  void Clear();

  void SetUnit(int unitsPerDegree);
  void ZoomIn();
  void ZoomOut();
  void Wheel(int delta);
  void ToggleFilter(int bit);
  void ToggleDrag();
  void ToggleStatistics() { showStatistics_ = !showStatistics_; }
  void ToggleMetreMode();
  // A drag from (startX, startY) released at (x, y), in pixels.
  void Drag(int startX, int startY, int x, int y);

  // The marks and the centre choice (0 the first point, 1 to 4 a mark).
  void SetMarks(const std::array<TrajectoryMark, 4>& marks, int centreChoice);
  // A new centre choice moves the origin of a track under way: it is taken again from the
  // first stored point and the chosen mark, and every offset follows. The track limit's clock
  // keeps running.
  void Recentre();

  void Draw(cairo_t* cr, int width, int height, const ColourTable& colours,
            const TrajectorySizes& sizes);

  static bool IsQualityVisible(int filter, int quality);

  const std::vector<Point>& Track() const { return track_; }
  int UnitsPerDegree() const { return unitsPerDegree_; }
  int64_t XScale() const { return xScale_; }
  int64_t YScale() const { return yScale_; }
  void SetScales(int64_t x, int64_t y) { xScale_ = x, yScale_ = y; }
  int QualityFilter() const { return qualityFilter_; }
  bool DragMode() const { return dragMode_; }
  double DragLatitude() const { return dragLat_; }
  double DragLongitude() const { return dragLon_; }
  bool MetreMode() const { return enuMode_; }
  bool ShowStatistics() const { return showStatistics_; }
  bool OriginSet() const { return originSet_; }
  const MapTrackData& Origin() const { return origin_; }
  double CentreLatitude() const { return (minLat_ + maxLat_) / 2; }
  double CentreLongitude() const { return (minLon_ + maxLon_) / 2; }
  // The cached offsets of a mark (valid after a metre-mode paint).
  std::array<double, 3> MarkOffsets(int index) const;

 private:
  struct CachedMark {
    TrajectoryMark mark;
    std::array<double, 3> enu{};
    bool valid = false;
  };

  void SetOrigin(const MapTrackData& point, uint32_t nowTick);
  void TakeOrigin(const MapTrackData& point);
  void InvalidateOffsets();
  void UpdateExtents();
  void Widen(const MapTrackData& p);
  bool Offsets(Point& point);
  bool MarkOffsets(CachedMark& mark);
  std::array<double, 3> EnuOf(double latitude, double longitude, double ellipsoidalHeight) const;
  void ScaleBoth(int64_t numerator, int64_t denominator);

  void DrawDegreeGrid(cairo_t* cr, double halfW, double halfH, double cLat, double cLon,
                      const TrajectorySizes& sizes);
  void DrawPoints(cairo_t* cr, const ColourTable& colours, double cLat, double cLon, double mx,
                  double my);
  void DrawTexts(cairo_t* cr, double halfW, double halfH, const TrajectorySizes& sizes);
  std::array<std::string, 3> PositionLines() const;
  std::string ScaleText() const;
  void DrawMarks(cairo_t* cr, double cLat, double cLon, double mx, double my);

  std::vector<Point> track_;
  int unitsPerDegree_ = 36000;
  double metreStep_ = 0.1;
  int64_t xScale_ = kStartScale;
  int64_t yScale_ = kStartScale;
  int qualityFilter_ = 0x1F;
  double minLat_ = 0, maxLat_ = 0, minLon_ = 0, maxLon_ = 0;
  bool originSet_ = false;
  MapTrackData origin_;
  std::array<double, 3> originEcef_{};
  uint32_t originTick_ = 0;
  int64_t single_ = 0, fixed_ = 0, floating_ = 0, total_ = 0;
  bool dragMode_ = false;
  bool enuMode_ = false;
  bool showStatistics_ = true;
  double dragLat_ = 0, dragLon_ = 0;
  std::array<CachedMark, 4> marks_{};
  int centreChoice_ = 0;
};
