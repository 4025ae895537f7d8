#include "stationdesk/views/CtestDoc.h"

#include "platform/TextFormat.h"
#include "stationdesk/views/MapOffsets.h"
#include "stationdesk/views/MapSettings.h"

namespace {

bool SamePoint(const MapTrackData& a, const MapTrackData& b) {
  return a.longitude == b.longitude && a.latitude == b.latitude && a.quality == b.quality;
}

}  // namespace

void CtestDoc::ForPage(double latitude, double longitude, double& pageLongitude,
                       double& pageLatitude) const {
  switch (kind) {
    case MapGoogle:
      WgsToGcj02(latitude, longitude, pageLatitude, pageLongitude);
      return;
    case MapBaidu:
      Gcj02ToBd09(map_.disableBd09, latitude, longitude, pageLongitude, pageLatitude);
      return;
    case MapNone:
      break;
  }
  pageLongitude = longitude;
  pageLatitude = latitude;
}

int CtestDoc::AddTrackPoint(const MapTrackData& record) {
  if (track.empty() || fitPending) {
    track.push_back(record);
    if (pageLoaded) {
      FitTheCurrent(record.latitude, record.longitude);
      fitPending = false;
    }
    return 0;
  }
  if (pageLoaded) {
    // A repeat of the point before (a receiver that holds its fix) adds nothing.
    if (SamePoint(record, track.back())) return 0;
    AddDot(record.longitude, record.latitude, record.quality);
  }
  track.push_back(record);
  return 0;
}

bool CtestDoc::FitTheCurrent(double latitude, double longitude) {
  double lon = 0, lat = 0;
  ForPage(latitude, longitude, lon, lat);
  return page.CallScriptFunction("fitTheCurrent",
                                 {platform::Format("%f", lon), platform::Format("%f", lat)});
}

bool CtestDoc::AddDot(double longitude, double latitude, int quality) {
  double lon = 0, lat = 0;
  ForPage(latitude, longitude, lon, lat);
  return page.CallScriptFunction("addDot",
                                 {platform::Format("%.12f", lon), platform::Format("%.12f", lat),
                                  platform::Format("%d", quality)});
}

bool CtestDoc::MarkSelectPoint(double latitude, double longitude, int id) {
  if (id < 0) return page.CallScriptFunction("finishMarkPos");
  double lon = 0, lat = 0;
  ForPage(latitude, longitude, lon, lat);
  return page.CallScriptFunction(
      "markSelectPoint",
      {platform::Format("%.12f", lon), platform::Format("%.12f", lat), platform::Format("%d", id)});
}

bool CtestDoc::ClearDots() {
  if (!pageLoaded) return false;
  track.clear();
  if (kind == MapBaidu || kind == MapGoogle) return page.CallScriptFunction("clearDot");
  return false;
}
