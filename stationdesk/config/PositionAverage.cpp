#include "stationdesk/config/PositionAverage.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

struct Mean {
  double x = 0, y = 0, z = 0;
};

double SquaredDistance(const PositionSample& s, const Mean& mean) {
  double dx = s.x - mean.x, dy = s.y - mean.y, dz = s.z - mean.z;
  return dx * dx + dy * dy + dz * dz;
}

// The window of sample numbers sorted by their squared distance to the mean.
class Window {
 public:
  Window(std::vector<PositionSample>& samples) : samples_(samples) {}

  void Start(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      order_.push_back(i);
      arrival_.push_back(i);
    }
    std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
      return samples_[a].squaredDistance < samples_[b].squaredDistance;
    });
  }

  // The oldest sample of the window leaves for the new one, which goes where its distance
  // belongs. False when the new one is farther than the limit and not nearer than the oldest.
  bool Step(size_t v, double limit) {
    double g = samples_[v].squaredDistance;
    size_t j = static_cast<size_t>(std::find(order_.begin(), order_.end(), arrival_.front()) -
                                   order_.begin());
    double d = Distance(j);
    if (g >= d && g > limit) return false;
    arrival_.pop_front();
    arrival_.push_back(v);
    if (g == d) {
      order_[j] = v;
      return true;
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(j));
    size_t from = g < d ? 0 : j;
    size_t to = g < d ? j : order_.size();
    size_t k = from;
    while (k < to && Distance(k) <= g) ++k;
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(k), v);
    return true;
  }

  // The midpoint of the two middle samples (positions 49 and 50 of a full window).
  PositionSample Centre() const {
    const PositionSample& a = samples_[order_[(order_.size() - 1) / 2]];
    const PositionSample& b = samples_[order_[order_.size() / 2]];
    PositionSample c;
    c.latitude = (a.latitude + b.latitude) / 2;
    c.longitude = (a.longitude + b.longitude) / 2;
    c.height = (a.height + b.height) / 2;
    return c;
  }

 private:
  double Distance(size_t position) const { return samples_[order_[position]].squaredDistance; }

  std::vector<PositionSample>& samples_;
  std::vector<size_t> order_;
  std::deque<size_t> arrival_;
};

}  // namespace

AveragedPosition ComputeAverage(std::vector<PositionSample>& samples, double maxDeviation) {
  AveragedPosition result;
  if (samples.empty()) return result;
  const double n = static_cast<double>(samples.size());
  Mean mean;
  for (size_t i = 0; i < samples.size(); ++i) {
    PositionSample& s = samples[i];
    GeodeticToEcef(s.latitude * kRadians, s.longitude * kRadians, s.height + s.undulation, s.x, s.y,
                   s.z);
    s.index = static_cast<int>(i);
    mean.x += s.x;
    mean.y += s.y;
    mean.z += s.z;
  }
  mean = {mean.x / n, mean.y / n, mean.z / n};
  Mean spread;
  for (const PositionSample& s : samples) {
    spread.x += (s.x - mean.x) * (s.x - mean.x);
    spread.y += (s.y - mean.y) * (s.y - mean.y);
    spread.z += (s.z - mean.z) * (s.z - mean.z);
  }
  const double limit = maxDeviation * maxDeviation;
  if (limit > spread.x / n && limit > spread.y / n && limit > spread.z / n) {
    double lat = 0, lon = 0, h = 0;
    EcefToGeodetic(mean.x, mean.y, mean.z, lat, lon, h);
    result.latitude = lat / kRadians;
    result.longitude = lon / kRadians;
    result.height = h - samples[0].undulation;
    return result;
  }

  for (PositionSample& s : samples) s.squaredDistance = SquaredDistance(s, mean);
  Window window(samples);
  window.Start(std::min(samples.size(), kAveragingWindow));
  std::vector<PositionSample> centres{window.Centre()};
  for (size_t v = kAveragingWindow; v < samples.size(); ++v)
    if (window.Step(v, limit)) centres.push_back(window.Centre());

  // The centres carry the fixes' own heights, which are already above the geoid.
  for (const PositionSample& c : centres) {
    result.latitude += c.latitude;
    result.longitude += c.longitude;
    result.height += c.height;
  }
  const double count = static_cast<double>(centres.size());
  result.latitude /= count;
  result.longitude /= count;
  result.height /= count;
  result.windowed = true;
  result.centres = centres.size();
  return result;
}

std::string AveragedPositionText(int format, const AveragedPosition& p) {
  if (format == 1)
    return DegreesToDdmmText(p.latitude, 12) + " " + DegreesToDdmmText(p.longitude, 12) +
           platform::Format(" %.3f", p.height);
  if (format == 2)
    return DegreesToDmsText(p.latitude) + " " + DegreesToDmsText(p.longitude) +
           platform::Format(" %.3f", p.height);
  return platform::Format("%.12f %.12f %.3f", p.latitude, p.longitude, p.height);
}

std::string FixPositionCommand(const AveragedPosition& p) {
  return platform::Format("fix position %.12f %.12f %.3f\r\n", p.latitude, p.longitude, p.height);
}
