#include "obsmill/ObsTypePlan.h"

#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"

#include <algorithm>
#include <iterator>

#include <cmath>
#include <cstring>

namespace {

int SystemIndex(int systemBit) {
  switch (systemBit) {
    case kSysGps:
      return 0;
    case kSysGlonass:
      return 1;
    case kSysGalileo:
      return 2;
    case kSysQzss:
      return 3;
    case kSysBds:
      return 4;
    default:
      return -1;
  }
}

// Header order of the systems (GPS, BDS, GLONASS, Galileo, QZSS: as the epochs list them).
constexpr int kSystemOrder[] = {kSysGps, kSysBds, kSysGlonass, kSysGalileo, kSysQzss};

// Codes in the order a system's line lists them: by band, the usual tracking first. Within a
// band the first one present also gives a version 2 file its phase, Doppler and strength.
const char* const kGpsOrder[] = {"1C", "1S", "1L", "1X", "1P", "1W", "1Y", "1M", "1N", "2W", "2P",
                                 "2Y", "2D", "2M", "2N", "2C", "2S", "2L", "2X", "5Q", "5I", "5X"};
const char* const kGloOrder[] = {"1C", "1P", "2C", "2P", "3Q", "3I", "3X"};
const char* const kGalOrder[] = {"1C", "1B", "1X", "1A", "1Z", "5Q", "5I", "5X", "7Q", "7I",
                                 "7X", "8Q", "8I", "8X", "6C", "6B", "6X", "6A", "6Z"};
const char* const kBdsOrder[] = {"1I", "1Q", "1X", "2I", "2Q", "7I", "7Q", "7X", "6I", "6Q", "6X"};

struct CodeOrder {
  const char* const* codes;
  int count;
};

CodeOrder OrderOf(int systemBit) {
  switch (systemBit) {
    case kSysGps:
    case kSysQzss:
      return {kGpsOrder, static_cast<int>(std::size(kGpsOrder))};
    case kSysGlonass:
      return {kGloOrder, static_cast<int>(std::size(kGloOrder))};
    case kSysGalileo:
      return {kGalOrder, static_cast<int>(std::size(kGalOrder))};
    case kSysBds:
      return {kBdsOrder, static_cast<int>(std::size(kBdsOrder))};
    default:
      return {nullptr, 0};
  }
}

// Rank of a code in its system's order; codes the order does not name come after it.
int RankOf(int systemBit, int code) {
  const CodeOrder order = OrderOf(systemBit);
  const char* text = ObsCodeText(code);
  for (int i = 0; i < order.count; ++i) {
    if (std::strcmp(order.codes[i], text) == 0) return i;
  }
  return order.count + code;
}

bool TakesEntry(int entry, EntryFilter filter) {
  switch (filter) {
    case EntryFilter::kAll:
      return true;
    case EntryFilter::kWithoutSlot2:
      return entry != 2;
    case EntryFilter::kOnlySlot2:
      return entry == 2;
  }
  return true;
}

// Version 2 pseudorange class of a code: P for the encrypted or semi-codeless GPS and GLONASS
// signals of the first two bands, C for every other.
char PseudorangeKind(int systemBit, int code) {
  const char* text = ObsCodeText(code);
  if (text[0] != '1' && text[0] != '2') return 'C';
  if (systemBit != kSysGps && systemBit != kSysQzss && systemBit != kSysGlonass) return 'C';
  return std::strchr("PWYDMN", text[1]) != nullptr ? 'P' : 'C';
}

// Version 2 band digits in the order of the types line.
constexpr char kVersion2Bands[] = {'1', '2', '5', '7', '8', '6'};

// The bands RINEX 2.11 defines per system (2.10: GPS and GLONASS bands 1 and 2).
const char* Version2BandsOf(int systemBit) {
  switch (systemBit) {
    case kSysGps:
      return "125";
    case kSysGlonass:
      return "12";
    case kSysGalileo:
      return "15678";
    default:
      return "";
  }
}

// Types of RINEX 2.10: C1, P1, P2 and L, D, S on bands 1 and 2.
bool Version210Defines(char kind, char band) {
  if (band != '1' && band != '2') return false;
  return !(kind == 'C' && band == '2');
}

}  // namespace

bool Version2DefinesSystem(int systemBit) {
  return *Version2BandsOf(systemBit) != 0;
}

bool EntryHasData(const SatObservation& record, int entry) {
  return record.code[entry] != 0 &&
         (record.pseudorange[entry] != 0.0 || record.phase[entry] != 0.0);
}

void SignalCensus::Note(const SatObservation& record, int systemBit, EntryFilter filter) {
  const int index = SystemIndex(systemBit);
  if (index < 0) return;
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!TakesEntry(entry, filter) || !EntryHasData(record, entry)) continue;
    if (record.code[entry] < kObsCodeLimit) codes_[index] |= uint64_t{1} << record.code[entry];
  }
}

uint64_t SignalCensus::CodesOf(int systemBit) const {
  const int index = SystemIndex(systemBit);
  return index < 0 ? 0 : codes_[index];
}

ObsTypePlan::ObsTypePlan(const RinexOptions& options, const SignalCensus& census)
    : version3_(options.IsVersion3()), version_(options.version) {
  for (int system : kSystemOrder) {
    if (!options.SystemOn(system)) continue;
    if (!version3_ && !Version2DefinesSystem(system)) continue;
    const uint64_t mask = census.CodesOf(system);
    std::vector<int>& codes = codes_[SystemIndex(system)];
    for (int code = 1; code < kObsCodeLimit; ++code) {
      if (!(mask >> code & 1)) continue;
      if (!version3_ && !std::strchr(Version2BandsOf(system), ObsCodeText(code)[0])) continue;
      codes.push_back(code);
    }
    std::stable_sort(codes.begin(), codes.end(),
                     [system](int a, int b) { return RankOf(system, a) < RankOf(system, b); });
    declared_[SystemIndex(system)] = !codes.empty();
  }
  for (size_t index = 0; index < codes_.size(); ++index) {
    columns_[index].fill(-1);
    for (size_t column = 0; column < codes_[index].size(); ++column)
      columns_[index][static_cast<size_t>(codes_[index][column])] = static_cast<int8_t>(column);
  }
  if (version3_) {
    BuildVersion3(options, census);
  } else {
    BuildVersion2(options, census);
  }
}

void ObsTypePlan::BuildVersion3(const RinexOptions&, const SignalCensus&) {
  for (int system : kSystemOrder) {
    const std::vector<int>& codes = codes_[SystemIndex(system)];
    if (codes.empty()) continue;
    std::vector<std::string> types;
    for (int code : codes) {
      for (char kind : {'C', 'L', 'D', 'S'})
        types.push_back(std::string(1, kind) + ObsCodeText(code));
    }
    // 13 types on the first line, continuation lines indented by six columns.
    std::string line = Format("%c  %3d", SystemLetter(system), static_cast<int>(types.size()));
    for (size_t i = 0; i < types.size(); ++i) {
      if (i > 0 && i % 13 == 0) {
        headerLines_.push_back(Format("%-60s%-20s", line.c_str(), "SYS / # / OBS TYPES"));
        line = std::string(6, ' ');
      }
      line += " " + types[i];
    }
    headerLines_.push_back(Format("%-60s%-20s", line.c_str(), "SYS / # / OBS TYPES"));
  }
}

void ObsTypePlan::BuildVersion2(const RinexOptions&, const SignalCensus&) {
  for (char band : kVersion2Bands) {
    bool anyC = false, anyP = false;
    for (int system : kSystemOrder) {
      for (int code : codes_[SystemIndex(system)]) {
        if (ObsCodeText(code)[0] != band) continue;
        (PseudorangeKind(system, code) == 'P' ? anyP : anyC) = true;
      }
    }
    if (!anyC && !anyP) continue;
    if (anyC) version2Types_.push_back({'C', band});
    if (anyP) version2Types_.push_back({'P', band});
    for (char kind : {'L', 'D', 'S'}) version2Types_.push_back({kind, band});
  }
  bool only210 = !Declares(kSysGalileo);
  for (const Version2Type& type : version2Types_)
    only210 &= Version210Defines(type.kind, type.band);
  version_ = only210 ? 2.10 : 2.11;
  headerLines_.push_back(Format("%6d%6d%-48s%-20s", 1, 1, "", "WAVELENGTH FACT L1/2"));
  const size_t count = version2Types_.size();
  for (size_t from = 0; from < count || from == 0; from += 9) {
    std::string line = from == 0 ? Format("%6d", static_cast<int>(count)) : std::string(6, ' ');
    for (size_t i = from; i < count && i < from + 9; ++i) {
      line += Format("%5c%c", version2Types_[i].kind, version2Types_[i].band);
    }
    headerLines_.push_back(Format("%-60s%-20s", line.c_str(), "# / TYPES OF OBSERV"));
    if (count == 0) break;
  }
}

bool ObsTypePlan::Declares(int systemBit) const {
  const int index = SystemIndex(systemBit);
  return index >= 0 && declared_[index];
}

std::string ObsTypePlan::SystemLetters() const {
  std::string letters;
  for (int system : kSystemOrder) {
    if (Declares(system)) letters += SystemLetter(system);
  }
  return letters;
}

const std::vector<int>& ObsTypePlan::CodesOf(int systemBit) const {
  static const std::vector<int> kNone;
  const int index = SystemIndex(systemBit);
  return index < 0 ? kNone : codes_[index];
}

ObsTypePlan::CodeEntries ObsTypePlan::EntriesOfCodes(const SatObservation& record, int index,
                                                     EntryFilter filter) const {
  CodeEntries entries;
  entries.fill(-1);
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!TakesEntry(entry, filter) || !EntryHasData(record, entry)) continue;
    const int code = record.code[entry];
    if (code >= kObsCodeLimit) continue;
    const int column = columns_[static_cast<size_t>(index)][static_cast<size_t>(code)];
    if (column >= 0 && entries[static_cast<size_t>(column)] < 0)
      entries[static_cast<size_t>(column)] = static_cast<int8_t>(entry);
  }
  return entries;
}

int ObsTypePlan::EntryForType(const SatObservation& record, int systemBit, Version2Type type,
                              EntryFilter filter) const {
  int best = -1;
  int bestRank = 0;
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!TakesEntry(entry, filter) || !EntryHasData(record, entry)) continue;
    const int code = record.code[entry];
    if (ObsCodeText(code)[0] != type.band) continue;
    if ((type.kind == 'C' || type.kind == 'P') && PseudorangeKind(systemBit, code) != type.kind)
      continue;
    // Only declared codes count, so a file never carries a signal its header left out.
    bool declared = false;
    for (int c : CodesOf(systemBit)) declared |= c == code;
    if (!declared) continue;
    const int rank = RankOf(systemBit, code);
    if (best < 0 || rank < bestRank) {
      best = entry;
      bestRank = rank;
    }
  }
  return best;
}

bool ObsTypePlan::HasDeclaredData(const SatObservation& record, int systemBit,
                                  EntryFilter filter) const {
  if (!Declares(systemBit)) return false;
  const auto& columns = columns_[static_cast<size_t>(SystemIndex(systemBit))];
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!TakesEntry(entry, filter) || !EntryHasData(record, entry)) continue;
    const int code = record.code[entry];
    if (code < kObsCodeLimit && columns[static_cast<size_t>(code)] >= 0) return true;
  }
  return false;
}

bool ObsTypePlan::LeavesOutASecondSignal(const SatObservation& record, int systemBit,
                                         EntryFilter filter) const {
  if (version3_ || !Declares(systemBit)) return false;
  const auto& columns = columns_[static_cast<size_t>(SystemIndex(systemBit))];
  for (int entry = 0; entry < kSignalCount; ++entry) {
    if (!TakesEntry(entry, filter) || !EntryHasData(record, entry)) continue;
    const int code = record.code[entry];
    if (code >= kObsCodeLimit || columns[static_cast<size_t>(code)] < 0) continue;
    const char band = ObsCodeText(code)[0];
    const bool carrierKept = EntryForType(record, systemBit, {'L', band}, filter) == entry;
    const bool rangeKept =
        EntryForType(record, systemBit, {PseudorangeKind(systemBit, code), band}, filter) == entry;
    const bool carrierValues = record.phase[entry] != 0.0 || record.doppler[entry] != 0.0f ||
                               record.strength[entry] != 0.0;
    if ((!carrierKept && carrierValues) || (!rangeKept && record.pseudorange[entry] != 0.0))
      return true;
  }
  return false;
}

void ObsTypePlan::AppendFields(std::string& out, const SatObservation& record, int systemBit,
                               EntryFilter filter) const {
  // Room for the widest record is made once and the fields are written into it in place.
  const size_t fields = version3_ ? CodesOf(systemBit).size() * 4 : version2Types_.size();
  const size_t at = out.size();
  out.resize(at + fields * kWidestObsField + fields / 5 + 1);
  char* p = out.data() + at;
  const auto putEntry = [&](int entry, char kind) {
    if (entry < 0) {
      p += PutObsValue(p, 0.0, 0);
      return;
    }
    switch (kind) {
      case 'C':
      case 'P':
        p += PutObsValue(p, record.pseudorange[entry], 0);
        break;
      case 'L':
        p += PutObsValue(p, record.phase[entry], record.lli[entry]);
        break;
      case 'D':
        p += PutObsValue(p, record.doppler[entry], 0);
        break;
      default:
        p += PutObsValue(p, std::floor(record.strength[entry] * 0.25), 0);
        break;
    }
  };
  if (version3_) {
    const size_t codes = CodesOf(systemBit).size();
    const int index = SystemIndex(systemBit);
    const CodeEntries entries = index < 0 ? CodeEntries{} : EntriesOfCodes(record, index, filter);
    for (size_t column = 0; column < codes; ++column) {
      for (char kind : {'C', 'L', 'D', 'S'}) putEntry(entries[column], kind);
    }
    *p++ = '\n';
  } else {
    const size_t count = version2Types_.size();
    for (size_t i = 0; i < count; ++i) {
      putEntry(EntryForType(record, systemBit, version2Types_[i], filter), version2Types_[i].kind);
      if ((i + 1) % 5 == 0 || i + 1 == count) *p++ = '\n';
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

size_t PutObsValue(char* into, double value, int lli) {
  constexpr char kBlankField[] = "                ";
  constexpr int kValueWidth = 14;
  if (!std::isfinite(value) || value == 0.0 || value <= -1e9 || value >= 1e9) {
    std::memcpy(into, kBlankField, 16);
    return 16;
  }
  // "%14.3f" (always the integer route below 1e9), then the LLI digit or a blank, and a blank.
  char text[kFixedRoom + 2];
  char* end = text + kFixedRoom;
  char* field = end - kValueWidth;
  std::memcpy(field, kBlankField, 16);
  const char* digits = PutFixedBefore(end, value, 3);
  end[0] = lli > 0 && lli <= 9 ? static_cast<char>('0' + lli) : ' ';
  end[1] = ' ';
  // Only a value that rounds to -1000000000.000 is wider than its field, as printf writes it.
  if (digits < field) {
    std::memcpy(into, digits, kWidestObsField);
    return kWidestObsField;
  }
  std::memcpy(into, field, 16);
  return 16;
}

void AppendObsValue(std::string& out, double value, int lli) {
  char field[kWidestObsField];
  out.append(field, PutObsValue(field, value, lli));
}
