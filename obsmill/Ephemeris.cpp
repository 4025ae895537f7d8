#include "obsmill/Ephemeris.h"

namespace {
constexpr double kUraMetres[15] = {2,   2.8, 4,   5.7, 8,    11.3, 16,  32,
                                   64,  128, 256, 512, 1024, 2048, 4096};
}

int UraIndexFromMetres(double metres)
{
    for (int i = 0; i < 15; ++i) {
        if (metres <= kUraMetres[i]) return i;
    }
    return 15;
}

double UraMetresFromIndex(int index)
{
    return index >= 0 && index < 15 ? kUraMetres[index] : 32767.0;
}
