#include "obsmill/SatelliteNumbers.h"

namespace {

struct SystemRange {
    int system;
    int first;  // first satellite number
    int last;
    int prnOffset;  // prn = satellite - prnOffset
};

// Ascending satellite numbers: a RINEX epoch lists GPS, BDS, GLONASS, Galileo, QZSS in this order.
constexpr SystemRange kRanges[] = {
    {kSysGps, 1, 32, 0},
    {kSysBds, 33, 67, 32},
    {kSysGlonass, 68, 91, 67},
    {kSysGalileo, 92, 127, 91},
    {kSysQzss, 128, 134, 127},
};

const SystemRange* RangeOfSystem(int systemBit)
{
    for (const auto& range : kRanges) {
        if (range.system == systemBit) return &range;
    }
    return nullptr;
}

// A mapped number is kept only inside its own system's numbers.
int CheckedSatellite(int systemBit, int satellite)
{
    const SystemRange* range = RangeOfSystem(systemBit);
    return range && satellite >= range->first && satellite <= range->last ? satellite : 0;
}

constexpr int kGloDefaultChannel[24] = {1, -4, 5,  6,  1, -4, 5, 6, -2, -7, 0, -1,
                                        -2, -7, 0, -1, 4, -3, 3, 2, 4,  -3, 3, 2};

}  // namespace

int SatelliteToSystem(int satellite, int& prn)
{
    for (const auto& range : kRanges) {
        if (satellite >= range.first && satellite <= range.last) {
            prn = satellite - range.prnOffset;
            return range.system;
        }
    }
    prn = 0;
    return kSysNone;
}

int SatelliteToSystem(int satellite)
{
    int prn = 0;
    return SatelliteToSystem(satellite, prn);
}

int SystemPrnToSatellite(int systemBit, int prn)
{
    if (prn <= 0) return 0;
    if (systemBit == kSysQzss) {
        return prn >= 193 && prn <= 199 ? prn - 65 : 0;
    }
    const SystemRange* range = RangeOfSystem(systemBit);
    if (!range) return 0;
    return CheckedSatellite(systemBit, prn + range->prnOffset);
}

int ReceiverPrnToSatellite(int systemBit, int prn)
{
    switch (systemBit) {
    case kSysGps: return prn >= 1 && prn <= 32 ? prn : 0;
    case kSysGlonass: return prn >= 38 ? CheckedSatellite(systemBit, prn + 30) : 0;
    case kSysGalileo: return CheckedSatellite(systemBit, prn + 22);
    // BDS 161-195 only: 196 and above would land on GLONASS numbers.
    case kSysBds: return prn >= 161 ? CheckedSatellite(systemBit, prn - 128) : 0;
    default: return 0;
    }
}

int ReceiverPrnToSatelliteAlt(int systemBit, int prn)
{
    switch (systemBit) {
    case kSysGps: return prn >= 1 && prn <= 32 ? prn : 0;
    case kSysGlonass: return prn >= 38 ? CheckedSatellite(systemBit, prn + 30) : 0;
    case kSysGalileo: return prn >= 1 ? CheckedSatellite(systemBit, prn + 91) : 0;
    case kSysQzss: return prn >= 193 ? CheckedSatellite(systemBit, prn - 65) : 0;
    case kSysBds: return prn >= 1 ? CheckedSatellite(systemBit, prn + 32) : 0;
    default: return 0;
    }
}

int FindOrAddSatellite(ObsEpoch& epoch, int satellite, double time)
{
    for (int i = 0; i < epoch.count; ++i) {
        if (epoch.records[i].satellite == satellite) return i;
    }
    if (epoch.count >= kMaxEpochSatellites) return -1;
    const int index = epoch.count++;
    epoch.records[index] = SatObservation{};
    epoch.records[index].satellite = static_cast<ObsSatelliteNumber>(satellite);
    epoch.time = time;
    return index;
}

double CarrierWavelength(int satellite, int slot, int gloChannel)
{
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
        const int k = gloChannel != 0 ? gloChannel : kGloDefaultChannel[prn - 1];
        if (slot == 0) megahertz = 1602.0 + k * 0.5625;
        if (slot == 1) megahertz = 1246.0 + k * 0.4375;
        break;
    }
    default: break;
    }
    return megahertz > 0.0 ? kSpeedOfLight / (megahertz * 1e6) : 0.0;
}

char SystemLetter(int systemBit)
{
    switch (systemBit) {
    case kSysGps: return 'G';
    case kSysGlonass: return 'R';
    case kSysGalileo: return 'E';
    case kSysQzss: return 'J';
    case kSysBds: return 'C';
    default: return ' ';
    }
}
