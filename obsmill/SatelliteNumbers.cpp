/*
 * Converts between satellite numbers, system PRNs and the PRNs of receiver logs, and derives
 * wavelengths, default channels and listing order from them. kRanges is the single source for both
 * directions: the PRN lookups search it, while SatelliteToSystem reads a table built from it at
 * compile time. A changed range therefore reaches both, but the QZSS and receiver shifts and the
 * constants in ListingOrder are written out separately and must be kept in step. Number 0 means no
 * satellite throughout.
 */
#include "obsmill/SatelliteNumbers.h"

#include <array>
#include <optional>

namespace {

struct SystemRange {
  int system;
  int first;  // first satellite number
  int last;
  int prnOffset;  // prn = satellite - prnOffset
};

// Ascending satellite numbers: a RINEX epoch lists GPS, BDS, GLONASS, Galileo, QZSS in this order,
// then BDS-3 (PRN 36-63), whose numbers follow the older ranges so that those keep theirs.
constexpr SystemRange kRanges[] = {
    {kSysGps, 1, 32, 0},        {kSysBds, 33, 67, 32},     {kSysGlonass, 68, 91, 67},
    {kSysGalileo, 92, 127, 91}, {kSysQzss, 128, 134, 127}, {kSysBds, 135, 162, 99},
};

// A mapped number is kept only inside its own system's numbers.
int CheckedSatellite(int systemBit, int satellite) {
  // The system is compared as well as the number, so a shifted PRN that lands in another system's
  // range gives 0 instead of a wrong satellite.
  for (const auto& range : kRanges) {
    if (range.system == systemBit && satellite >= range.first && satellite <= range.last)
      return satellite;
  }
  return 0;
}

// Satellite number of a system's PRN (GLONASS slot), 0 outside the system's ranges.
int SatelliteOfPrn(int systemBit, int prn) {
  for (const auto& range : kRanges) {
    if (range.system != systemBit) continue;
    // A miss in one range must not end the search, because BDS has two. PRN 40 gives 72 with
    // offset 32, outside 33-67, and then 139 with offset 99, inside 135-162.
    const int satellite = prn + range.prnOffset;
    if (satellite >= range.first && satellite <= range.last) return satellite;
  }
  return 0;
}

// The ranges by satellite number, for the lookups every observation makes.
struct SatelliteCell {
  int system = kSysNone;
  int prn = 0;
};
// Indexed directly by satellite number, hence one cell more than the highest number. Cells in no
// range, such as 0, keep kSysNone and PRN 0.
constexpr auto kSatelliteCells = [] {
  std::array<SatelliteCell, kMaxSatelliteNumber + 1> cells{};
  for (const auto& range : kRanges) {
    for (int satellite = range.first; satellite <= range.last; ++satellite)
      cells[static_cast<size_t>(satellite)] = {range.system, satellite - range.prnOffset};
  }
  return cells;
}();

// Indexed by slot - 1. Two slots can share a channel: slots 1 and 5 both have 1.
constexpr int kGloDefaultChannel[24] = {1,  -4, 5, 6,  1, -4, 5, 6, -2, -7, 0, -1,
                                        -2, -7, 0, -1, 4, -3, 3, 2, 4,  -3, 3, 2};

}  // namespace

int SatelliteToSystem(int satellite, int& prn) {
  if (satellite < 0 || satellite > kMaxSatelliteNumber) {
    prn = 0;
    return kSysNone;
  }
  const SatelliteCell& cell = kSatelliteCells[static_cast<size_t>(satellite)];
  prn = cell.prn;
  return cell.system;
}

int SatelliteToSystem(int satellite) {
  int prn = 0;
  return SatelliteToSystem(satellite, prn);
}

int SystemPrnToSatellite(int systemBit, int prn) {
  if (prn <= 0) return 0;
  if (systemBit == kSysQzss) {
    // QZSS comes in as 193-199, while kRanges counts it from 1, so it is shifted here: 193 becomes
    // 128 and 199 becomes 134.
    return prn >= 193 && prn <= 199 ? prn - 65 : 0;
  }
  return SatelliteOfPrn(systemBit, prn);
}

namespace {

// GPS and GLONASS are numbered alike in both of the receiver's numberings.
std::optional<int> SatelliteOfCommonReceiverPrn(int systemBit, int prn) {
  if (systemBit == kSysGps) return prn >= 1 && prn <= 32 ? prn : 0;
  // Slot 1 arrives as 38 and becomes 68; slot 24 arrives as 61 and becomes 91. Higher values fail
  // the range check.
  if (systemBit == kSysGlonass) return prn >= 38 ? CheckedSatellite(systemBit, prn + 30) : 0;
  // No value means that the caller's own mapping decides; a 0 above is a final rejection, which
  // the callers return as it is.
  return std::nullopt;
}

}  // namespace

int ReceiverPrnToSatellite(int systemBit, int prn) {
  if (const std::optional<int> common = SatelliteOfCommonReceiverPrn(systemBit, prn))
    return *common;
  switch (systemBit) {
    // Galileo as the receivers send it (PRN 1-36), or shifted to 70-105.
    case kSysGalileo:
      // 70 + 22 = 92 is Galileo PRN 1 and 105 + 22 = 127 is PRN 36. Values from 37 to 69 fit
      // neither form and give 0.
      return prn >= 70 ? CheckedSatellite(systemBit, prn + 22) : SatelliteOfPrn(systemBit, prn);
    // BDS PRN + 160.
    case kSysBds:
      return prn > 160 ? SatelliteOfPrn(systemBit, prn - 160) : 0;
    default:
      return 0;
  }
}

int ReceiverPrnToSatelliteAlt(int systemBit, int prn) {
  if (const std::optional<int> common = SatelliteOfCommonReceiverPrn(systemBit, prn))
    return *common;
  switch (systemBit) {
    case kSysGalileo:
      // Here Galileo has only the unshifted form, so 70 gives 161, outside the Galileo range, and
      // is rejected, unlike in ReceiverPrnToSatellite.
      return prn >= 1 ? CheckedSatellite(systemBit, prn + 91) : 0;
    case kSysQzss:
      return prn >= 193 ? CheckedSatellite(systemBit, prn - 65) : 0;
    case kSysBds:
      return SatelliteOfPrn(systemBit, prn);
    default:
      return 0;
  }
}

int FindOrAddSatellite(ObsEpoch& epoch, int satellite, double time) {
  // Newest first: a satellite's signals come one after another. Numbers are unique in an epoch.
  for (int i = epoch.count - 1; i >= 0; --i) {
    if (epoch.records[i].satellite == satellite) return i;
  }
  if (epoch.count >= kMaxEpochSatellites) return -1;
  const int index = epoch.count++;
  // Resets the whole record, so that nothing of a satellite that held this index before shows
  // through in fields the caller does not set.
  epoch.records[index] = SatObservation{};
  epoch.records[index].satellite = static_cast<ObsSatelliteNumber>(satellite);
  // The epoch takes the time only when a satellite is added; finding an existing one leaves it
  // alone.
  epoch.time = time;
  return index;
}

double CarrierWavelength(int satellite, int slot, int gloChannel) {
  if (slot < 0 || slot >= kSlotCount) return 0.0;
  int prn = 0;
  const int system = SatelliteToSystem(satellite, prn);
  double megahertz = 0.0;
  switch (system) {
    case kSysGps:
    case kSysQzss: {
      constexpr double f[3] = {1575.42, 1227.60, 1176.45};
      megahertz = f[slot];
      break;
    }
    case kSysGalileo: {
      constexpr double f[3] = {1575.42, 1207.14, 0.0};
      megahertz = f[slot];
      break;
    }
    case kSysBds: {
      constexpr double f[3] = {1561.098, 1207.14, 1268.52};
      megahertz = f[slot];
      break;
    }
    case kSysGlonass: {
      // The index stays within the table because the GLONASS range yields only slots 1-24.
      const int k = gloChannel != 0 ? gloChannel : kGloDefaultChannel[prn - 1];
      // FDMA: each channel step moves the carrier by 0.5625 MHz here and 0.4375 MHz in the second
      // slot. Channel -4 gives 1599.75 MHz. A third slot leaves 0 and so has no wavelength.
      if (slot == 0) megahertz = 1602.0 + k * 0.5625;
      if (slot == 1) megahertz = 1246.0 + k * 0.4375;
      break;
    }
    default:
      break;
  }
  return megahertz > 0.0 ? kSpeedOfLight / (megahertz * 1e6) : 0.0;
}

double GalileoWavelength(int code) {
  struct Band {
    char digit;
    double hertz;
  };
  constexpr Band kBands[] = {
      {'1', 1575.42e6}, {'5', 1176.45e6}, {'7', 1207.14e6}, {'8', 1191.795e6}, {'6', 1278.75e6}};
  // The first character of the code's text is its band digit, which alone selects the frequency.
  const char digit = ObsCodeText(code)[0];
  for (const Band& band : kBands) {
    if (band.digit == digit) return kSpeedOfLight / band.hertz;
  }
  return 0.0;
}

int DefaultGloChannel(int slot) {
  return slot >= 1 && slot <= 24 ? kGloDefaultChannel[slot - 1] : 0;
}

int ListingOrder(int satellite) {
  constexpr int kFirstBds3 = 135;
  constexpr int kBds3Count = kMaxSatelliteNumber - kFirstBds3 + 1;
  // BDS-3 moves in behind the older BDS numbers: 135 sorts as 68 and 162 as 95. The numbers from
  // 68 to 134 make room by moving up 28, so 68 sorts as 96 and no two satellites share a place.
  if (satellite >= kFirstBds3) return satellite - kFirstBds3 + 68;
  return satellite >= 68 ? satellite + kBds3Count : satellite;
}

char SystemLetter(int systemBit) {
  switch (systemBit) {
    case kSysGps:
      return 'G';
    case kSysGlonass:
      return 'R';
    case kSysGalileo:
      return 'E';
    case kSysQzss:
      return 'J';
    case kSysBds:
      return 'C';
    default:
      return ' ';
  }
}
