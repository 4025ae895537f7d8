#include "stationdesk/views/MapOffsets.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "stationdesk/views/ChinaRegion.h"

namespace {

using std::numbers::pi;

// Krasovsky ellipsoid, as the GCJ-02 shift defines it.
constexpr double kSemiMajorAxis = 6378245.0;
constexpr double kEccentricitySquared = 0.006693421622965943;
constexpr double kMeridianFactor = 6335552.717000426;  // a * (1 - ee)
constexpr double kBdXPi = pi * 3000.0 / 180.0;

// The coarse box around the region; its limits count as inside.
constexpr double kBoxWest = 72.004;
constexpr double kBoxEast = 137.8347;
constexpr double kBoxSouth = 0.34;
constexpr double kBoxNorth = 55.8271;

std::atomic<int> theGcj02Mode{Gcj02Auto};

bool InsideBox(double latitude, double longitude) {
  return !(longitude < kBoxWest || longitude > kBoxEast || latitude < kBoxSouth ||
           latitude > kBoxNorth);
}

bool Shifted(Gcj02Mode mode, const ChinaRegion* region, double latitude, double longitude) {
  if (mode == Gcj02Never) return false;
  if (mode == Gcj02Always) return true;
  if (!InsideBox(latitude, longitude)) return false;
  if (!region) return true;
  return region->Contains(static_cast<int32_t>(std::trunc(longitude * 100)),
                          static_cast<int32_t>(std::trunc(latitude * 100)));
}

bool OnTheGlobe(double latitude, double longitude) {
  return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

// The periodic terms both series share.
double CommonTerms(double x) {
  return (20 * std::sin(6 * pi * x) + 20 * std::sin(2 * pi * x)) * 2 / 3;
}

}  // namespace

Gcj02Mode Gcj02ModeFromText(std::string_view text) {
  if (text == "0") return Gcj02Auto;
  if (text == "1") return Gcj02Never;
  return Gcj02Always;
}

void SetGcj02Mode(Gcj02Mode mode) {
  theGcj02Mode.store(mode);
}

Gcj02Mode CurrentGcj02Mode() {
  return static_cast<Gcj02Mode>(theGcj02Mode.load());
}

double Gcj02TransformLat(double x, double y) {
  return -100 + 2 * x + 3 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x)) +
         CommonTerms(x) + (20 * std::sin(pi * y) + 40 * std::sin(pi * y / 3)) * 2 / 3 +
         (160 * std::sin(pi * y / 12) + 320 * std::sin(pi * y / 30)) * 2 / 3;
}

double Gcj02TransformLon(double x, double y) {
  return 300 + x + 2 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x)) +
         CommonTerms(x) + (20 * std::sin(pi * x) + 40 * std::sin(pi * x / 3)) * 2 / 3 +
         (150 * std::sin(pi * x / 12) + 300 * std::sin(pi * x / 30)) * 2 / 3;
}

void WgsToGcj02(Gcj02Mode mode, const ChinaRegion* region, double latitude, double longitude,
                double& outLatitude, double& outLongitude) {
  outLatitude = latitude;
  outLongitude = longitude;
  if (!Shifted(mode, region, latitude, longitude)) return;
  double radLat = latitude / 180 * pi;
  double magic = 1 - kEccentricitySquared * std::sin(radLat) * std::sin(radLat);
  double sqrtMagic = std::sqrt(magic);
  double x = longitude - 105;
  double y = latitude - 35;
  double dLat = Gcj02TransformLat(x, y) * 180 / ((kMeridianFactor / (magic * sqrtMagic)) * pi);
  double dLon =
      Gcj02TransformLon(x, y) * 180 / ((kSemiMajorAxis / sqrtMagic) * std::cos(radLat) * pi);
  const double shiftedLatitude = latitude + dLat;
  const double shiftedLongitude = longitude + dLon;
  // Far from the region it was made for (near a pole or the date line) the shift's formula runs
  // off the globe; there the point is drawn where it is rather than nowhere.
  if (!OnTheGlobe(shiftedLatitude, shiftedLongitude)) return;
  outLatitude = shiftedLatitude;
  outLongitude = shiftedLongitude;
}

void WgsToGcj02(double latitude, double longitude, double& outLatitude, double& outLongitude) {
  WgsToGcj02(CurrentGcj02Mode(), TheChinaRegion(), latitude, longitude, outLatitude, outLongitude);
}

void Gcj02ToBd09(bool skipBd09, double latitude, double longitude, double& outLongitude,
                 double& outLatitude) {
  double gcjLat = 0;
  double gcjLon = 0;
  WgsToGcj02(latitude, longitude, gcjLat, gcjLon);
  if (skipBd09) {
    outLongitude = gcjLon;
    outLatitude = gcjLat;
    return;
  }
  double z = std::sqrt(gcjLon * gcjLon + gcjLat * gcjLat) + 0.00002 * std::sin(gcjLat * kBdXPi);
  double theta = std::atan2(gcjLat, gcjLon) + 0.000003 * std::cos(gcjLon * kBdXPi);
  outLongitude = z * std::cos(theta) + 0.0065;
  outLatitude = z * std::sin(theta) + 0.006;
}
