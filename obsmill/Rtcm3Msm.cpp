// Multiple signal messages (MSM4-7) of RTCM 3.

#include "obsmill/GnssTime.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/SatelliteNumbers.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Rough ranges and fine corrections both arrive in light-milliseconds, so this factor turns them
// into metres before they are added together.
constexpr double kLightMs = 299792.458;  // metres per millisecond
// Counted from the start of the frame, header included: 24 header bits, 12 message number, 12
// station, 30 epoch time and 1 multiple-message bit make 79, and the 18 bits up to 97 are passed
// over unread.
constexpr unsigned kMaskStartBit = 97;
// Bounds the satellite-by-signal grid and sizes every per-cell array, so ReadMsmHeader has to
// reject larger grids before it fills them.
constexpr int kMaxCells = 64;

struct MsmFamily {
  int base;  // message number of MSM1 minus 1
  int system;
  bool converted;
};

// MSM families by message number; the ones not converted still close an epoch.
constexpr MsmFamily kFamilies[] = {
    {1070, kSysGps, true},   {1080, kSysGlonass, true}, {1090, kSysGalileo, true},
    {1100, kSysNone, false}, {1110, kSysQzss, false},   {1120, kSysBds, true},
    {1130, kSysNone, false},
};

// Signal numbers 1-32 to RINEX codes, per system.
struct SignalCode {
  int number;
  const char* code;
};

constexpr SignalCode kGpsSignals[] = {{2, "1C"},  {3, "1P"},  {4, "1W"},  {5, "1Y"},  {6, "1M"},
                                      {8, "2C"},  {9, "2P"},  {10, "2W"}, {11, "2Y"}, {12, "2M"},
                                      {15, "2S"}, {16, "2L"}, {17, "2X"}, {22, "5I"}, {23, "5Q"},
                                      {24, "5X"}, {30, "1S"}, {31, "1L"}, {32, "1X"}};
constexpr SignalCode kGloSignals[] = {{2, "1C"},  {3, "1P"},  {8, "2C"}, {9, "2P"},
                                      {11, "3I"}, {12, "3Q"}, {13, "3X"}};
constexpr SignalCode kGalSignals[] = {{2, "1C"},  {3, "1A"},  {4, "1B"},  {5, "1X"},  {6, "1Z"},
                                      {8, "6C"},  {9, "6A"},  {10, "6B"}, {11, "6X"}, {12, "6Z"},
                                      {14, "7I"}, {15, "7Q"}, {16, "7X"}, {18, "8I"}, {19, "8Q"},
                                      {20, "8X"}, {22, "5I"}, {23, "5Q"}, {24, "5X"}};
constexpr SignalCode kBdsSignals[] = {{2, "1I"},  {3, "1Q"},  {4, "1X"},  {8, "6I"}, {9, "6Q"},
                                      {10, "6X"}, {14, "7I"}, {15, "7Q"}, {16, "7X"}};

template <size_t N>
const char* FindCode(const SignalCode (&table)[N], int number) {
  for (const auto& row : table) {
    if (row.number == number) return row.code;
  }
  return "";
}

const char* SignalCodeText(int system, int number) {
  switch (system) {
    case kSysGps:
      return FindCode(kGpsSignals, number);
    case kSysGlonass:
      return FindCode(kGloSignals, number);
    case kSysGalileo:
      return FindCode(kGalSignals, number);
    case kSysBds:
      return FindCode(kBdsSignals, number);
    default:
      return "";
  }
}

// Frequency index of a code as the MSM rules number it: BDS B2 and B3, Galileo E5b.
int MsmFrequencyIndex(int system, int index) {
  // The result must agree with the frequency tables in MsmWavelength, where BDS entry 2 is 1207.14
  // MHz and entry 3 is 1268.52 MHz. It also picks the preferred slot in EntryFor.
  if (system == kSysBds && index == 5) return 2;
  if (system == kSysBds && index == 4) return 3;
  if (system == kSysGalileo && index == 5) return 2;
  return index;
}

struct SignalInfo {
  int code = 0;
  int index = 0;
};

// Entry of a signal in the record: the one already holding its code, else the frequency slot
// when free (so the first signal of each band sits where the other sources put it), else a
// free entry past the slots, else any free one; -1 when the record is full.
int EntryFor(const SatObservation& record, int code, int band) {
  // Looking for the code first means that a signal repeated within the epoch overwrites its own
  // entry instead of taking a second one.
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (record.code[entry] == code) return entry;
  }
  const int slot = band - 1;
  // Code 0 marks a free entry. Band 1 prefers slot 0; a second code of the same band finds it
  // taken and moves on to the entries from kSlotCount up.
  if (slot >= 0 && slot < kSlotCount && record.code[slot] == 0) return slot;
  for (int entry = kSlotCount; entry < kSignalCount; ++entry) {
    if (record.code[entry] == 0) return entry;
  }
  for (int entry = 0; entry < kSlotCount; ++entry) {
    if (record.code[entry] == 0) return entry;
  }
  return -1;
}

// Wavelength by system and frequency index. A GLONASS channel comes from the satellite's
// extended information (0-13 stands for k + 7), else the slot's default channel.
double MsmWavelength(int system, int index, int satellite, int extendedInfo, int code) {
  switch (system) {
    case kSysGps: {
      // The leading 0 is a filler, so that the frequency index, which starts at 1, can address the
      // table directly.
      constexpr double f[] = {0, 1575.42e6, 1227.60e6, 1176.45e6};
      return index >= 1 && index <= 3 ? kSpeedOfLight / f[index] : 0.0;
    }
    case kSysGalileo:
      return GalileoWavelength(code);
    case kSysBds: {
      constexpr double f[] = {0, 1561.098e6, 1207.14e6, 1268.52e6};
      return index >= 1 && index <= 3 ? kSpeedOfLight / f[index] : 0.0;
    }
    case kSysGlonass: {
      if (index == 3) return kSpeedOfLight / 1202.025e6;  // G3, one frequency for all
      if (index != 1 && index != 2) return 0.0;
      // MSM4 and MSM6 arrive here with -1, as they carry no extended information, and so do the
      // sent values 14 and 15. CarrierWavelength is given the band counted from 0, hence index -
      // 1.
      if (extendedInfo < 0 || extendedInfo > 13) return CarrierWavelength(satellite, index - 1, 0);
      const int k = extendedInfo - 7;
      // For example, extended information 0 means k = -7, which puts band 1 at 1602 - 3.9375 =
      // 1598.0625 MHz; 7 means k = 0 and exactly 1602 MHz.
      return kSpeedOfLight / (index == 1 ? 1602e6 + k * 562.5e3 : 1246e6 + k * 437.5e3);
    }
    default:
      return 0.0;
  }
}

// Field widths and units that differ between message types. Width and scale belong together: 15
// bits at 2^-24 and 20 bits at 2^-29 both span ±2^-10 ms, about 293 m, which is one step of the
// rough range. Changing one without the other breaks the sum of rough and fine parts.
struct MsmLayout {
  unsigned finePseudorangeBits;
  double finePseudorangeScale;  // milliseconds per unit
  unsigned finePhaseBits;
  double finePhaseScale;
  unsigned lockBits;
  unsigned cnrBits;
  double cnrScale;
  bool extended;  // MSM5/7: extended satellite information, phase-range rates
};

constexpr MsmLayout kMsm4{15, 0x1p-24, 22, 0x1p-29, 4, 6, 1.0, false};
constexpr MsmLayout kMsm5{15, 0x1p-24, 22, 0x1p-29, 4, 6, 1.0, true};
constexpr MsmLayout kMsm6{20, 0x1p-29, 24, 0x1p-31, 10, 10, 0x1p-4, false};
constexpr MsmLayout kMsm7{20, 0x1p-29, 24, 0x1p-31, 10, 10, 0x1p-4, true};

// Types 1 to 3 give null, which DecodeMsm treats like a family that is not converted.
const MsmLayout* LayoutOfType(int type) {
  switch (type) {
    case 4:
      return &kMsm4;
    case 5:
      return &kMsm5;
    case 6:
      return &kMsm6;
    case 7:
      return &kMsm7;
    default:
      return nullptr;
  }
}

// The masks are unpacked into lists filled from the front, so only the first satelliteCount and
// signalCount elements count. The cells form a grid by rows: satellite j with signal k is at j *
// signalCount + k.
struct MsmHeader {
  int station = 0;
  double seconds = 0.0;
  std::optional<GloEpochTime> glo;  // GLONASS: the time as sent
  bool multipleMessage = false;
  std::array<int, 64> satellites{};  // mask numbers 1-64
  int satelliteCount = 0;
  std::array<int, 32> signals{};  // signal numbers 1-32
  int signalCount = 0;
  std::array<bool, kMaxCells> cells{};
  int cellCount = 0;
};

// DF416: GLONASS day of week 0-6 from Sunday, 7 not known.
constexpr int kGloDayNotGiven = 7;

// Both forms use 30 bits (3 + 27 for GLONASS), so the field that follows starts at the same bit
// for every system. GLONASS also keeps the time as sent, because BeginRtcmEpoch may have to treat
// its seconds as provisional.
void ReadMsmEpochTime(const InputDecoderState& state, int system, BitCursor& bits,
                      MsmHeader& header) {
  if (system == kSysGlonass) {
    GloEpochTime glo;
    const int day = static_cast<int>(bits.U(3));
    if (day != kGloDayNotGiven) glo.dayOfWeek = day;
    glo.timeOfDay = static_cast<double>(bits.U(27)) * 0.001;
    header.glo = glo;
    header.seconds = GloMessageSeconds(state, glo);
    return;
  }
  double seconds = static_cast<double>(bits.U(30)) * 0.001;
  if (system == kSysBds) {
    seconds = BdsToGpsSeconds(seconds);
  }
  header.seconds = seconds;
}

// Returns kNothing on success, with the cursor on the first bit of the satellite data. The
// station, time and multiple-message bit are already filled in when a later check fails.
DecodeResult ReadMsmHeader(const InputDecoderState& state, int system, MsmHeader& header,
                           BitCursor& bits) {
  header.station = static_cast<int>(bits.U(12));
  ReadMsmEpochTime(state, system, bits, header);
  header.multipleMessage = bits.U(1) != 0;
  bits.Seek(kMaskStartBit);
  const uint64_t satelliteMask = bits.U(64);
  const uint32_t signalMask = static_cast<uint32_t>(bits.U(32));
  if (!bits.Ok()) return DecodeResult::kBadMessage;
  for (int i = 0; i < 64; ++i) {
    // The highest bit of the mask stands for satellite 1, so the list comes out in ascending
    // order, the order in which the per-satellite fields are sent.
    if (satelliteMask >> (63 - i) & 1) header.satellites[header.satelliteCount++] = i + 1;
  }
  for (int i = 0; i < 32; ++i) {
    if (signalMask >> (31 - i) & 1) header.signals[header.signalCount++] = i + 1;
  }
  const int cellBits = header.satelliteCount * header.signalCount;
  // The masks alone could ask for 64 * 32 = 2048 cells. With 6 signals, 10 satellites (60 cells)
  // pass and 11 (66 cells) are refused before the array is written.
  if (cellBits > kMaxCells) return DecodeResult::kBadMessage;
  for (int i = 0; i < cellBits; ++i) {
    header.cells[i] = bits.U(1) != 0;
    if (header.cells[i]) ++header.cellCount;
  }
  return bits.Ok() ? DecodeResult::kNothing : DecodeResult::kBadMessage;
}

// Indexed by the satellite's position in the header's list, not by its mask number.
struct SatelliteData {
  std::array<double, 64> roughRange{};  // metres, 0 invalid
  std::array<int, 64> extendedInfo{};
  std::array<double, 64> roughRate{};
  std::array<bool, 64> rateValid{};
};

// Indexed by the running count of cells that are set, not by grid position; StoreMsmObservations
// keeps that count while it walks the grid.
struct CellData {
  std::array<double, kMaxCells> finePseudorange{};  // metres
  std::array<bool, kMaxCells> pseudorangeValid{};
  std::array<double, kMaxCells> finePhase{};
  std::array<bool, kMaxCells> phaseValid{};
  std::array<int, kMaxCells> lock{};
  std::array<bool, kMaxCells> halfCycle{};
  std::array<double, kMaxCells> cn0{};
  std::array<double, kMaxCells> fineRate{};
  std::array<bool, kMaxCells> fineRateValid{};
};

// The message sends one field for all satellites before the next field begins, so the separate
// loops and their order must stay as they are.
void ReadSatelliteData(BitCursor& bits, const MsmLayout& layout, int count, SatelliteData& data) {
  std::array<uint32_t, 64> whole{};
  for (int i = 0; i < count; ++i) whole[i] = static_cast<uint32_t>(bits.U(8));
  if (layout.extended) {
    for (int i = 0; i < count; ++i) data.extendedInfo[i] = static_cast<int>(bits.U(4));
  } else {
    data.extendedInfo.fill(-1);
  }
  for (int i = 0; i < count; ++i) {
    const double fraction = static_cast<double>(bits.U(10)) / 1024.0;
    // A whole part of 255 marks an invalid range, kept as 0. Otherwise 70 with a fraction of
    // 512/1024 gives 70.5 ms, or about 21135368.289 m.
    data.roughRange[i] = whole[i] == 255 ? 0.0 : (whole[i] + fraction) * kLightMs;
  }
  if (layout.extended) {
    for (int i = 0; i < count; ++i) {
      const int64_t rate = bits.S(14);
      // The lowest 14-bit value means no rate. Without extended data the flags stay false, so no
      // Doppler is formed.
      data.rateValid[i] = rate != -8192;
      data.roughRate[i] = static_cast<double>(rate);
    }
  }
}

void ReadCellData(BitCursor& bits, const MsmLayout& layout, int count, CellData& data) {
  // The most negative value of each field width means invalid: -16384 for 15 bits, -524288 for 20
  // bits.
  const int64_t invalidRange = -(int64_t{1} << (layout.finePseudorangeBits - 1));
  const int64_t invalidPhase = -(int64_t{1} << (layout.finePhaseBits - 1));
  for (int i = 0; i < count; ++i) {
    const int64_t v = bits.S(layout.finePseudorangeBits);
    data.pseudorangeValid[i] = v != invalidRange;
    data.finePseudorange[i] = static_cast<double>(v) * layout.finePseudorangeScale * kLightMs;
  }
  for (int i = 0; i < count; ++i) {
    const int64_t v = bits.S(layout.finePhaseBits);
    data.phaseValid[i] = v != invalidPhase;
    data.finePhase[i] = static_cast<double>(v) * layout.finePhaseScale * kLightMs;
  }
  for (int i = 0; i < count; ++i) data.lock[i] = static_cast<int>(bits.U(layout.lockBits));
  for (int i = 0; i < count; ++i) data.halfCycle[i] = bits.U(1) != 0;
  for (int i = 0; i < count; ++i)
    data.cn0[i] = static_cast<double>(bits.U(layout.cnrBits)) * layout.cnrScale;
  if (layout.extended) {
    for (int i = 0; i < count; ++i) {
      const int64_t v = bits.S(15);
      data.fineRateValid[i] = v != -16384;
      data.fineRate[i] = static_cast<double>(v) * 0.0001;
    }
  }
}

// Keeps the positions of the header's signal list. An unknown signal stays as a gap with code 0
// rather than being removed, since removing it would shift the signals after it.
std::array<SignalInfo, 32> SignalsOf(int system, const MsmHeader& header) {
  std::array<SignalInfo, 32> signals{};
  for (int k = 0; k < header.signalCount; ++k) {
    int index = 0;
    const int code = ObsCodeFromText(SignalCodeText(system, header.signals[k]), index);
    if (code == 0) continue;
    index = MsmFrequencyIndex(system, index);
    signals[k] = SignalInfo{code, index};
  }
  return signals;
}

// Walks the grid in the order the cells were sent and joins each satellite's rough values with the
// cell's fine ones. Parts marked invalid are stored as 0 while the rest of the cell is kept.
void StoreMsmObservations(InputDecoderState& state, int system, const MsmHeader& header,
                          const SatelliteData& sats, const CellData& cells) {
  const std::array<SignalInfo, 32> signals = SignalsOf(system, header);
  int cell = 0;
  for (int j = 0; j < header.satelliteCount; ++j) {
    const int satellite = SystemPrnToSatellite(system, header.satellites[j]);
    for (int k = 0; k < header.signalCount; ++k) {
      if (!header.cells[j * header.signalCount + k]) continue;
      // Must advance before any of the skips below: a cell that is not stored still has its data
      // in the message. With grid bits 1, 0, 1 the third position reads cell 1.
      const int c = cell++;
      const SignalInfo& signal = signals[k];
      if (satellite == 0 || signal.code == 0) continue;
      const double wavelength =
          MsmWavelength(system, signal.index, satellite, sats.extendedInfo[j], signal.code);
      // Done only after the satellite and signal are known to be usable, so a satellite with
      // nothing to store adds no empty record.
      const int index = FindOrAddSatellite(state.epoch, satellite, header.seconds);
      if (index < 0) continue;
      if (system == kSysGlonass && sats.extendedInfo[j] >= 0 && sats.extendedInfo[j] <= 13) {
        KeepGloChannel(state, satellite, sats.extendedInfo[j] - 7);
      }
      SatObservation& record = state.epoch.records[index];
      const int slot = EntryFor(record, signal.code, signal.index);
      if (slot < 0) continue;
      const double rough = sats.roughRange[j];
      record.pseudorange[slot] =
          rough != 0.0 && cells.pseudorangeValid[c] ? rough + cells.finePseudorange[c] : 0.0;
      // Metres become cycles here, so an unknown wavelength (0) leaves phase and Doppler at 0
      // while the pseudorange is still stored.
      record.phase[slot] = rough != 0.0 && cells.phaseValid[c] && wavelength > 0.0
                               ? (rough + cells.finePhase[c]) / wavelength
                               : 0.0;
      record.doppler[slot] =
          sats.rateValid[j] && cells.fineRateValid[c] && wavelength > 0.0
              ? static_cast<float>(-(sats.roughRate[j] + cells.fineRate[c]) / wavelength)
              : 0.0f;
      // Kept by satellite and code rather than by entry, because the same signal may land in
      // another entry in the next epoch.
      uint16_t& stored = state.rtcm.msmLastLock[satellite][signal.code];
      const int lock = cells.lock[c];
      // A slip is flagged when the indicator falls (5 to 3) or stays at 0; 5 to 5 or 5 to 6 is
      // continuous lock.
      const int slip = (lock == 0 && stored == 0) || stored > lock ? 1 : 0;
      stored = static_cast<uint16_t>(lock);
      // Bit 0 carries the slip and bit 1 the half-cycle ambiguity, so both together give 3.
      record.lli[slot] = static_cast<uint8_t>(slip | (cells.halfCycle[c] ? 2 : 0));
      // Strength is kept in quarters of a dB-Hz: 45 becomes 180, and 45.0625 also rounds to 180.
      record.strength[slot] = std::round(cells.cn0[c] * 4.0);
      record.code[slot] = static_cast<uint8_t>(signal.code);
    }
  }
}

// Each family covers seven numbers: 1077 belongs to base 1070 as type 7, while 1078 matches none.
const MsmFamily* FamilyOf(int messageNumber) {
  for (const auto& family : kFamilies) {
    if (messageNumber > family.base && messageNumber <= family.base + 7) return &family;
  }
  return nullptr;
}

}  // namespace

// Finds the family and layout, then reads header, satellite data and cell data in turn into local
// structures. The epoch is touched only once everything has been read, so a truncated message
// cannot leave half of its observations behind.
DecodeResult DecodeMsm(InputDecoderState& state, int messageNumber) {
  const MsmFamily* family = FamilyOf(messageNumber);
  if (!family) return DecodeResult::kNothing;
  const int type = messageNumber - family->base;
  const MsmLayout* layout = LayoutOfType(type);
  const bool converted = family->converted && layout != nullptr;
  // Only GLONASS and BDS times need their own handling, so families without a system of their own
  // and QZSS are read as GPS time.
  const int timeSystem =
      family->system == kSysNone || family->system == kSysQzss ? kSysGps : family->system;

  BitCursor bits(state.frame.data(), state.frameLength, kRtcm3HeaderBits + 12);
  MsmHeader header;
  const DecodeResult headerResult = ReadMsmHeader(state, timeSystem, header, bits);
  // A bad header counts as an error only for messages that would have been converted; for others
  // it is passed over.
  if (headerResult != DecodeResult::kNothing)
    return converted ? headerResult : DecodeResult::kNothing;
  if (!CheckStationId(state, header.station)) return DecodeResult::kBadMessage;

  // Messages of systems not converted add nothing; the epoch was reported with its others.
  if (!converted) return DecodeResult::kNothing;

  SatelliteData sats;
  CellData cells;
  ReadSatelliteData(bits, *layout, header.satelliteCount, sats);
  ReadCellData(bits, *layout, header.cellCount, cells);
  if (!bits.Ok()) return DecodeResult::kBadMessage;

  // Has to come before storing, so that observations of a new time do not join the epoch collected
  // so far.
  BeginRtcmEpoch(state, header.seconds, header.glo);
  StoreMsmObservations(state, family->system, header, sats, cells);
  // Every message reports the epoch so far (as the receiver logs' range frames do): the
  // multiple-message bit is not needed to find its end, which some receivers set always.
  return DecodeResult::kEpoch;
}
