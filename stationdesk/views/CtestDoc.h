#pragma once
// The map document: the track sent to the map page, the page-script bridge and the kind of page
// loaded. Every position goes to the page in the datum of its map service.

#include <vector>

#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/views/CWebPage.h"

struct MapSettings;

// MapKind.
enum MapKind : int {
  MapBaidu = 0,
  MapGoogle = 1,
  MapNone = 2,  // the start page
};

class CtestDoc {
 public:
  explicit CtestDoc(const MapSettings& map) : map_(map) {}

  // Always 0. The first point (and the first after a page change) centres the map; later ones
  // add a dot, except a repeat of the point before.
  int AddTrackPoint(const MapTrackData& record);
  bool FitTheCurrent(double latitude, double longitude);
  bool AddDot(double longitude, double latitude, int quality);
  // A negative id ends a series of marks.
  bool MarkSelectPoint(double latitude, double longitude, int id);
  // Nothing while a page loads; otherwise the track is emptied.
  bool ClearDots();

  CWebPage page;
  std::vector<MapTrackData> track;
  bool pageLoaded = false;
  bool fitPending = true;
  MapKind kind = MapNone;

 private:
  // The loaded page's datum, longitude first.
  void ForPage(double latitude, double longitude, double& pageLongitude,
               double& pageLatitude) const;

  const MapSettings& map_;
};
