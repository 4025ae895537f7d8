#include "obsmill/ChannelStatus.h"

#include "obsmill/ObsTypes.h"

namespace {

struct SignalRow {
    int system;
    int signalType;
    int code;  // ObsCode
    int slot;
};

constexpr SignalRow kSignals[] = {
    {kSysGps, 0, 1, 0},      {kSysGps, 5, 19, 1},     {kSysGps, 9, 20, 1},
    {kSysGps, 17, 14, 1},    {kSysGps, 6, 24, 2},     {kSysGps, 14, 25, 2},
    {kSysQzss, 0, 1, 0},     {kSysQzss, 5, 19, 1},    {kSysQzss, 9, 20, 1},
    {kSysQzss, 17, 14, 1},   {kSysQzss, 6, 24, 2},    {kSysQzss, 14, 25, 2},
    {kSysGlonass, 0, 1, 0},  {kSysGlonass, 1, 14, 1}, {kSysGlonass, 5, 19, 1},
    {kSysGalileo, 1, 11, 0}, {kSysGalileo, 2, 1, 0},  {kSysGalileo, 6, 31, 1},
    {kSysGalileo, 12, 25, 1}, {kSysGalileo, 17, 28, 1},
    {kSysBds, 0, 47, 0},     {kSysBds, 4, 47, 0},     {kSysBds, 1, 27, 1},
    {kSysBds, 5, 27, 1},     {kSysBds, 17, 27, 1},    {kSysBds, 6, 43, 2},
    {kSysBds, 21, kObsCode6I, 2},
};

int SystemOfStatusField(uint32_t field)
{
    constexpr int kSystems[8] = {kSysGps, kSysGlonass, 0, kSysGalileo, kSysBds, kSysQzss, 0, 0};
    return kSystems[field & 7];
}

}  // namespace

ChannelStatus DecodeChannelStatus(uint32_t status)
{
    ChannelStatus out;
    out.phaseLock = status >> 10 & 1;
    out.parityKnown = status >> 11 & 1;
    out.codeLocked = status >> 12 & 1;
    out.secondAntenna = status >> 19 & 1;
    out.halfCycle = status >> 28 & 1;
    out.system = SystemOfStatusField(status >> 16);
    out.signalType = static_cast<int>(status >> 21 & 0x1F);
    for (const auto& row : kSignals) {
        if (row.system == out.system && row.signalType == out.signalType) {
            out.code = row.code;
            out.slot = row.slot;
            return out;
        }
    }
    return out;
}
