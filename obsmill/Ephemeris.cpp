#include "obsmill/Ephemeris.h"

namespace {
constexpr double kUraMetres[15] = {2,  2.8, 4,   5.7, 8,    11.3, 16,  32,
                                   64, 128, 256, 512, 1024, 2048, 4096};
}

int UraIndexFromMetres(double metres) {
  for (int i = 0; i < 15; ++i) {
    if (metres <= kUraMetres[i]) return i;
  }
  return 15;
}

double UraMetresFromIndex(int index) {
  return index >= 0 && index < 15 ? kUraMetres[index] : 32767.0;
}

int FitIntervalHours(int fitFlag, int iodc) {
  if (fitFlag == 0) return 4;
  if (iodc >= 240 && iodc <= 247) return 8;
  if ((iodc >= 248 && iodc <= 255) || iodc == 496) return 14;
  if ((iodc >= 497 && iodc <= 503) || (iodc >= 1021 && iodc <= 1023)) return 26;
  return 6;
}
