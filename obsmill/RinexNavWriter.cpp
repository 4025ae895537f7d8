/*
 * Turns broadcast ephemerides held in the decoder state into RINEX navigation text. A header is
 * built as a list of lines and written while the stream offsets of the patchable ones are
 * recorded, so ionosphere and leap-second values that arrive later can be put in place. Records go
 * through one builder that formats numbers into fixed-width fields and notes whether they all fit;
 * a record that does not fit is dropped whole. The state is only read here, and each patch leaves
 * the stream at its end, ready for the next record.
 */
#include "obsmill/RinexNavWriter.h"

#include "obsmill/GnssTime.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <istream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kEndOfHeader =
    "                                                            END OF HEADER \n";
// Stands in the transmission time field while the state has no current time; it prints as
// 0.999900000000E+09.
constexpr double kNoTransmissionTime = 999900000.0;

// Mantissa with `digits` digits and its exponent; a mantissa that rounds up to 10^digits
// carries into the exponent.
std::string MantissaText(double value, int digits) {
  // The value must be finite: the casts to integer below have no defined result for NaN or
  // infinity, so callers check or replace such values first.
  const double magnitude = std::fabs(value);
  // The exponent is chosen so that the mantissa starts right after the point: 12345 has log10 of
  // about 4.09, giving 5 and the text 0.12345...E+05. Magnitudes under 1e-99, zero included, take
  // exponent 0 and round to a zero mantissa, which also keeps negative exponents within two
  // digits.
  int exponent = magnitude >= 1e-99 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  double mantissa = std::round(magnitude / std::pow(10.0, exponent - digits));
  // With 4 digits, 0.99996 gives exponent 0 and a mantissa of 9999.6, rounded to 10000, one digit
  // too many. The second pass uses exponent 1 and gets 1000, so the text is 0.1000E+01.
  if (mantissa >= std::pow(10.0, digits)) {
    ++exponent;
    mantissa = std::round(magnitude / std::pow(10.0, exponent - digits));
  }
  // "%s.%0*.0fE%+03d" by hand: the mantissa is a whole number below 10^digits.
  char text[32];
  char* p = text;
  *p++ = value < 0 ? '-' : ' ';
  *p++ = '0';
  *p++ = '.';
  auto whole = static_cast<uint64_t>(mantissa);
  // Filled from the right, so a short mantissa gets leading zeros and the field keeps exactly
  // `digits` digits.
  for (int i = digits - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  p += digits;
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  unsigned power = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  char reversed[12];
  int n = 0;
  // Collects the exponent's digits last first, at least two of them: 5 becomes "05". A third digit
  // is written when needed and makes the text one character longer, which is how FitsExponentField
  // recognises it.
  do {
    reversed[n++] = static_cast<char>('0' + power % 10);
    power /= 10;
  } while (power > 0 || n < 2);
  while (n > 0) *p++ = reversed[--n];
  return std::string(text, p);
}

std::tm ProgramUtc(const RinexOptions& options) {
  std::tm utc{};
  gmtime_r(&options.programTime, &utc);
  return utc;
}

std::string PgmLineVersion3(const RinexOptions& options, bool trailingBlank) {
  const std::tm t = ProgramUtc(options);
  return Format(
      "Zelmor                                  %4d%02d%02d %02d%02d%02d UTC PGM / RUN BY / "
      "DATE%s\n",
      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
      trailingBlank ? " " : "");
}

std::string PgmLineVersion2(const RinexOptions& options) {
  const std::tm t = ProgramUtc(options);
  return Format(
      "Zelmor                                  %2d-%3s-%02d %2d:%2d     PGM / RUN BY / DATE \n",
      t.tm_mday, kMonths[t.tm_mon], (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min);
}

// The name takes 5 columns and each value 12 (a blank and 11 characters), which with 7 blanks puts
// the label in column 61. The length does not depend on the values as long as IonosphereFits
// holds, so PatchGpsNavIono can write over the line.
std::string IonLineVersion3(const char* name, const std::array<double, 4>& values,
                            const char* label) {
  std::string line = Format("%-5s", name);
  for (double v : values) {
    line += ' ';
    line += MantissaText(v, 4);
  }
  return line + "       " + label + "\n";
}

// Two blanks, four 12-column values and 10 blanks fill 60 columns before the label. As in version
// 3, values that fit leave the length unchanged for the later patch.
std::string IonLineVersion2(const std::array<double, 4>& values, const char* label) {
  std::string line = "  ";
  for (double v : values) {
    line += ' ';
    line += MantissaText(v, 4);
  }
  return line + "          " + Format("%-20s", label) + "\n";
}

// RINEX VERSION / TYPE of a version 3 file of one system: the file type in column 21, the
// system letter in column 41.
std::string NavVersionLine(const char* system) {
  return Format("%9.2f%11s%-20s%-20s%-20s\n", 3.02, "", "N: GNSS NAV DATA", system,
                "RINEX VERSION / TYPE");
}

// The receiver's own value for this recording, else the published table's at its date; while
// the date is unknown, the value carried from the last run.
int HeaderLeapSeconds(const InputDecoderState& state) {
  if (state.receiverLeapSeconds) return *state.receiverLeapSeconds;
  if (const std::optional<GpsWeekTime> now = ApproximateCurrentTime(state))
    return LeapSecondsAtGps(now->week, now->seconds);
  return state.leapSeconds;
}

// The number has a two-character field and the label starts in column 61, so an offset of one or
// two characters keeps the line's length and PatchGloNavLeap can overwrite it.
std::string GloLeapLine(const InputDecoderState& state) {
  return Format("%-4s%2d%-53s LEAP SECONDS\n", " ", HeaderLeapSeconds(state), "");
}

// With the last step's offset, week and day when the offset is the table's.
std::string QzssLeapLine(const InputDecoderState& state) {
  const int leap = HeaderLeapSeconds(state);
  const std::optional<GpsWeekTime> now = ApproximateCurrentTime(state);
  const std::optional<LeapSecondEvent> last =
      now ? LastLeapSecondEvent(now->week, now->seconds) : std::nullopt;
  // The short form is used when the date is unknown or when the receiver reports an offset other
  // than the table's, because the table's week and day would then not belong to the offset
  // printed. Both forms put the label in column 61.
  if (!last || last->leapSeconds != leap) return Format("%6d%54sLEAP SECONDS\n", leap, "");
  return Format("%6d%6d%6d%6d%36sLEAP SECONDS\n", leap, last->leapSeconds, last->week, last->day,
                "");
}

// Writes the header lines; marks the ionosphere and leap lines by their index.
struct HeaderText {
  // The indexes below count into this list, and -1 means that the header has no such line.
  // WriteNavHeader turns them into stream offsets.
  std::vector<std::string> lines;
  int ionIndex = -1;
  int ionInsertIndex = -1;
  int leapIndex = -1;
};

void AddIon(HeaderText& h, const std::string& first, const std::string& second) {
  // The index names the first of two adjacent lines, since the patch writes both in one go from
  // that offset.
  h.ionIndex = static_cast<int>(h.lines.size());
  h.lines.push_back(first);
  h.lines.push_back(second);
}

// Ionosphere lines only with coefficients known: zeros would read as a model of no ionosphere.
// The GPS file gets them inserted once they arrive; the other systems' coefficients are not
// decoded, so their headers carry none.
void AddGpsIon(HeaderText& h, const InputDecoderState& state, bool v3) {
  // Set before the early return, so that the insertion place is known even when no coefficients
  // can be written yet.
  h.ionInsertIndex = static_cast<int>(h.lines.size());
  if (!state.ionValid || !IonosphereFits(state)) return;
  if (v3) {
    AddIon(h, IonLineVersion3("GPSA", state.ionAlpha, "IONOSPHERIC CORR"),
           IonLineVersion3("GPSB", state.ionBeta, "IONOSPHERIC CORR"));
  } else {
    AddIon(h, IonLineVersion2(state.ionAlpha, "ION ALPHA"),
           IonLineVersion2(state.ionBeta, "ION BETA"));
  }
}

HeaderText GpsLikeHeader(NavFileKind kind, const InputDecoderState& state, const RinexOptions& o,
                         bool v3) {
  HeaderText h;
  const bool qzss = kind == NavFileKind::kQzss;
  const bool bds = kind == NavFileKind::kBds;
  if (v3) {
    if (qzss)
      h.lines.push_back(NavVersionLine("J: QZSS"));
    else if (bds)
      h.lines.push_back(NavVersionLine("C: BeiDou"));
    else
      h.lines.push_back(NavVersionLine("G: GPS"));
    h.lines.push_back(PgmLineVersion3(o, !bds));
    if (kind == NavFileKind::kGps) AddGpsIon(h, state, true);
  } else {
    if (qzss)
      h.lines.push_back(
          "     2.10           N: GNSS NAV DATA                         RINEX VERSION / TYPE\n");
    else if (bds)
      h.lines.push_back(
          "     2.10           N: BDS NAV DATA                         RINEX VERSION / TYPE\n");
    else
      h.lines.push_back(
          "     2.10           N: GPS NAV DATA                         RINEX VERSION / TYPE\n");
    h.lines.push_back(PgmLineVersion2(o));
    if (kind == NavFileKind::kGps) AddGpsIon(h, state, false);
  }
  if (qzss) h.lines.push_back(QzssLeapLine(state));
  h.lines.push_back(kEndOfHeader);
  return h;
}

// Picks the lines by file kind and version. The mixed file has one fixed version 3 form whatever
// the options say. Only the GLONASS header marks its leap line, so PatchGloNavLeap does nothing on
// the other kinds.
HeaderText BuildHeader(NavFileKind kind, const InputDecoderState& state, const RinexOptions& o) {
  const bool v3 = o.IsVersion3();
  HeaderText h;
  switch (kind) {
    case NavFileKind::kGps:
    case NavFileKind::kQzss:
    case NavFileKind::kBds:
      return GpsLikeHeader(kind, state, o, v3);
    case NavFileKind::kGlonass:
      if (v3) {
        h.lines.push_back(NavVersionLine("R: GLONASS"));
        h.lines.push_back(PgmLineVersion3(o, false));
      } else {
        h.lines.push_back(
            "     2.10           GLONASS NAV DATA                        RINEX VERSION / TYPE\n");
        h.lines.push_back(PgmLineVersion2(o));
      }
      h.leapIndex = static_cast<int>(h.lines.size());
      h.lines.push_back(GloLeapLine(state));
      h.lines.push_back(Format("%-59s END OF HEADER \n", " "));
      return h;
    case NavFileKind::kGalileo:
      // Galileo has no version 2 form here: the empty header writes nothing, and BuildNavRecord
      // likewise gives no record for that case.
      if (!v3) return h;
      h.lines.push_back(NavVersionLine("E: GALILEO"));
      h.lines.push_back(PgmLineVersion3(o, false));
      h.lines.push_back(
          "GAUT   0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00       TIME SYSTEM CORR\n");
      h.lines.push_back(kEndOfHeader);
      return h;
    case NavFileKind::kMixed:
      h.lines.push_back(
          "     3.03           NAVIGATION DATA     M (Mixed)           RINEX VERSION / TYPE\n");
      h.lines.push_back(PgmLineVersion3(o, true));
      h.lines.push_back(Format("%6d%54sLEAP SECONDS        \n", HeaderLeapSeconds(state), ""));
      h.lines.push_back(kEndOfHeader);
      return h;
  }
  return h;
}

// Whether a value has a text of its field's width: finite, and an exponent of two digits.
bool FitsExponentField(double value, int digits) {
  // The finite test has to come first, as MantissaText cannot take other values. A fitting text is
  // the digits plus 7 characters: sign, "0.", "E", exponent sign and two exponent digits. 1e100
  // needs E+101 and so fails by one character.
  return std::isfinite(value) &&
         MantissaText(value, digits).size() == static_cast<size_t>(digits) + 7;
}

// A record's text, and whether it can stand in a file: every value fits its field and its epoch
// is a date of the calendar's years.
struct NavRecord {
  std::string text;
  bool fits = true;
};

// The epoch line, then lines of numbers: three on the first, four on each further one.
class RecordText {
 public:
  // Version 3 prints whole seconds, so they are rounded before the calendar conversion: 3599.6
  // becomes 3600 and carries into the hour, where cutting the fraction afterwards would lose it.
  // Version 2 keeps a tenth of a second.
  RecordText(bool v3, char letter, int prn, int week, double seconds) : v3_(v3) {
    const CalendarTime c =
        GpsWeekToCalendar(week, v3 ? std::round(seconds) : seconds, CalendarRounding::kHundredths);
    record_.fits = IsAcceptedGpsDate(c.year, c.month, c.day);
    record_.text = v3 ? Format("%c%02d %4d %02d %02d %02d %02d %02d", letter, prn, c.year, c.month,
                               c.day, c.hour, c.minute, static_cast<int>(c.seconds))
                      : Format("%2d %02d %02d %02d %02d %02d %4.1f", prn, c.year % 100, c.month,
                               c.day, c.hour, c.minute, c.seconds);
  }

  // The newline goes in front of each line, so Values and Raw can still extend the current one;
  // Finish supplies the last newline.
  RecordText& Line(std::initializer_list<double> values) {
    record_.text += "\n";
    record_.text += v3_ ? "    " : "   ";
    return Values(values);
  }
  RecordText& Values(std::initializer_list<double> values) {
    for (double v : values) {
      // One bad value marks the whole record for good. The text is still completed, with a zero
      // for a non-finite value, but WriteNavRecord does not write it.
      record_.fits = record_.fits && FitsExponentField(v, 12);
      record_.text += FormatRinexDouble(v);
    }
    return *this;
  }
  RecordText& Raw(const std::string& text) {
    record_.text += text;
    return *this;
  }
  // Moves the record out, so it may be called once and the builder is spent afterwards.
  NavRecord Finish() {
    record_.text += "\n";
    return std::move(record_);
  }

 private:
  bool v3_;
  NavRecord record_;
};

double TransmissionTime(const InputDecoderState& state) {
  return state.currentSeconds ? *state.currentSeconds : kNoTransmissionTime;
}

NavRecord KeplerRecord(const KeplerEphemeris& e, int system, const InputDecoderState& state,
                       bool v3) {
  int prn = 0;
  SatelliteToSystem(e.satellite, prn);
  // QZSS numbers are taken from the internal satellite number instead of the PRN found above: 128
  // gives 1.
  if (system == kSysQzss) prn = e.satellite - 127;
  RecordText r(v3, SystemLetter(system), prn, e.week, e.toc);
  r.Values({e.af0, e.af1, e.af2});
  r.Line({static_cast<double>(e.iode), e.crs, e.deltaN, e.m0});
  // The state holds the semi-major axis, the record its square root. A negative axis gives NaN
  // here, which marks the record as not fitting.
  r.Line({e.cuc, e.e, e.cus, std::sqrt(e.a)});
  r.Line({e.toe, e.cic, e.omega0, e.cis});
  r.Line({e.i0, e.crc, e.omega, e.omegaDot});
  r.Line({e.idot, static_cast<double>(e.codesOnL2), static_cast<double>(e.week),
          static_cast<double>(e.l2PFlag)});
  r.Line({UraMetresFromIndex(e.uraIndex), static_cast<double>(e.health), e.tgd,
          static_cast<double>(e.iodc)});
  r.Line({TransmissionTime(state), static_cast<double>(e.fitInterval)});
  return r.Finish();
}

NavRecord BdsRecord(const KeplerEphemeris& e, bool v3, bool mixed) {
  int prn = 0;
  SatelliteToSystem(e.satellite, prn);
  RecordText r(v3, 'C', prn, e.week, e.toc);
  r.Values({e.af0, e.af1, e.af2});
  r.Line({static_cast<double>(e.iode), e.crs, e.deltaN, e.m0});
  r.Line({e.cuc, e.e, e.cus, std::sqrt(e.a)});
  r.Line({e.toe, e.cic, e.omega0, e.cis});
  r.Line({e.i0, e.crc, e.omega, e.omegaDot});
  // The week is stored on the GPS count, which the epoch above needs, and is reduced to the BeiDou
  // count only for this field.
  r.Line({e.idot, static_cast<double>(e.spare), static_cast<double>(e.week - kBdsWeekOffset),
          static_cast<double>(e.l2PFlag)});
  r.Line({UraMetresFromIndex(e.uraIndex), static_cast<double>(e.health), e.tgd, e.tgd2});
  // The clock reference time fills the first field here, where KeplerRecord puts the transmission
  // time.
  r.Line({e.toc, static_cast<double>(e.iodc)});
  // Values rather than Line: the two zeros fill up the same last line to four numbers in the mixed
  // file.
  if (mixed) r.Values({0.0, 0.0});
  return r.Finish();
}

// Positions, velocities and accelerations go out in km, km/s and km/s^2.
NavRecord GloRecord(const GloEphemeris& e, bool v3) {
  int slot = 0;
  SatelliteToSystem(e.satellite, slot);
  int week = e.week;
  // GLONASS time runs ahead of UTC, so a tb smaller than the difference falls into the end of the
  // previous week and the week has to follow for the epoch's date to be right.
  const double utc = WrapIntoWeek(e.tb - kGlonassMinusUtcSeconds, &week);
  // A separate copy of the week: the frame time may cross a week boundary when tb does not, and
  // must not shift the epoch's week. Only the seconds are used.
  int frameWeek = e.week;
  const double frame =
      WrapIntoWeek((v3 ? e.frameTimeV3 : e.frameTimeV2) - kGlonassMinusUtcSeconds, &frameWeek);
  RecordText r(v3, 'R', slot, week, utc);
  // The clock bias goes out with its sign reversed from the stored tauN.
  r.Values({-e.tauN, e.gammaN, frame});
  const auto km = [](double metres) { return metres / 1000.0; };
  r.Line(
      {km(e.position[0]), km(e.velocity[0]), km(e.acceleration[0]), static_cast<double>(e.health)});
  r.Line({km(e.position[1]), km(e.velocity[1]), km(e.acceleration[1]),
          static_cast<double>(e.channel)});
  r.Line({km(e.position[2]), km(e.velocity[2]), km(e.acceleration[2]), static_cast<double>(e.age)});
  return r.Finish();
}

NavRecord GalRecord(const GalEphemeris& e) {
  // Two clock sets are kept per satellite; source flag 1 selects the second and any other value
  // the first.
  const auto& clock = e.clock[e.sourceFlag == 1 ? 1 : 0];
  const double toe = static_cast<double>(e.toe);
  RecordText r(true, 'E', e.satellite - 91, e.week, toe);
  r.Values({clock[0], clock[1], clock[2]});
  r.Line({static_cast<double>(e.iodNav), e.crs, e.deltaN, e.m0});
  r.Line({e.cuc, e.e, e.cus, e.sqrtA});
  r.Line({toe, e.cic, e.omega0, e.cis});
  r.Line({e.i0, e.crc, e.omega, e.omegaDot});
  // The fourth field of this line is left blank, and so is the rest of the last line.
  r.Line({e.idot, static_cast<double>(e.dataSources), static_cast<double>(e.week)}).Raw("    ");
  r.Line({static_cast<double>(e.sisa), static_cast<double>(e.health), e.bgdE5a, e.bgdE5b});
  r.Line({toe}).Raw("            ");
  return r.Finish();
}

}  // namespace

std::string FormatRinexDouble(double value) {
  if (!std::isfinite(value)) value = 0.0;
  return MantissaText(value, 12);
}

NavHeaderLayout WriteNavHeader(NavFileKind kind, std::ostream& out, const InputDecoderState& state,
                               const RinexOptions& options) {
  const HeaderText header = BuildHeader(kind, state, options);
  NavHeaderLayout layout;
  for (size_t i = 0; i < header.lines.size(); ++i) {
    // The offset is taken before the line is written, so it points at the line's first character.
    // Insertion place and ionosphere line can share one index, hence separate tests. Offsets
    // without a line stay at -1, which the patch functions check.
    if (static_cast<int>(i) == header.ionIndex) layout.ionLine = out.tellp();
    if (static_cast<int>(i) == header.ionInsertIndex) layout.ionInsertAt = out.tellp();
    if (static_cast<int>(i) == header.leapIndex) layout.leapLine = out.tellp();
    out << header.lines[i];
  }
  return layout;
}

bool NavKindOfSatellite(int satellite, NavFileKind& kind) {
  switch (SatelliteToSystem(satellite)) {
    case kSysGps:
      kind = NavFileKind::kGps;
      return true;
    case kSysGlonass:
      kind = NavFileKind::kGlonass;
      return true;
    case kSysGalileo:
      kind = NavFileKind::kGalileo;
      return true;
    case kSysQzss:
      kind = NavFileKind::kQzss;
      return true;
    case kSysBds:
      kind = NavFileKind::kBds;
      return true;
    default:
      // The caller's kind is left untouched here, so it may be read only after a true result.
      return false;
  }
}

namespace {

// The record of the state's last-ephemeris satellite for a file, nullopt when the satellite's
// records do not go there.
std::optional<NavRecord> BuildNavRecord(NavFileKind kind, const InputDecoderState& state, bool v3) {
  const int satellite = state.lastEphemerisSatellite;
  NavFileKind own;
  if (!NavKindOfSatellite(satellite, own)) return std::nullopt;
  const bool mixed = kind == NavFileKind::kMixed;
  if (!mixed && own != kind) return std::nullopt;
  // Records in the mixed file use the version 3 layout even under version 2 options, matching its
  // header; this also lets Galileo records through there.
  v3 = v3 || mixed;
  int prn = 0;
  const int system = SatelliteToSystem(satellite, prn);
  switch (own) {
    case NavFileKind::kGps:
    case NavFileKind::kQzss:
      return KeplerRecord(state.kepler[KeplerIndex(satellite)], system, state, v3);
    case NavFileKind::kBds:
      return BdsRecord(state.kepler[KeplerIndex(satellite)], v3, mixed);
    case NavFileKind::kGlonass:
      return GloRecord(state.glonass[prn], v3);
    case NavFileKind::kGalileo:
      if (!v3) return std::nullopt;
      return GalRecord(state.galileo[prn]);
    case NavFileKind::kMixed:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int WriteNavRecord(NavFileKind kind, std::ostream& out, const InputDecoderState& state,
                   const RinexOptions& options) {
  const std::optional<NavRecord> record = BuildNavRecord(kind, state, options.IsVersion3());
  // Zero covers both cases: the satellite belongs in another file, or its record does not fit.
  if (!record || !record->fits) return 0;
  out << record->text;
  return 1;
}

bool NavRecordFits(const InputDecoderState& state) {
  NavFileKind own;
  if (!NavKindOfSatellite(state.lastEphemerisSatellite, own)) return false;
  // Both versions: their epochs round differently and GLONASS keeps a frame time for each.
  for (bool v3 : {true, false}) {
    const std::optional<NavRecord> record = BuildNavRecord(own, state, v3);
    // No record at all, as for Galileo in version 2, is not a failure. The mixed file needs no
    // check of its own: it uses the version 3 layout and adds at most two zeros, which fit.
    if (record && !record->fits) return false;
  }
  return true;
}

bool IonosphereFits(const InputDecoderState& state) {
  for (const auto* values : {&state.ionAlpha, &state.ionBeta}) {
    for (double v : *values) {
      if (!FitsExponentField(v, 4)) return false;
    }
  }
  return true;
}

// The options must give the same version as when the header was written, because the two versions'
// lines differ in length and overwriting relies on equal lengths.
void PatchGpsNavIono(std::iostream& out, NavHeaderLayout& layout, const InputDecoderState& state,
                     const RinexOptions& options) {
  if (!IonosphereFits(state)) return;
  const std::string lines = options.IsVersion3()
                                ? IonLineVersion3("GPSA", state.ionAlpha, "IONOSPHERIC CORR") +
                                      IonLineVersion3("GPSB", state.ionBeta, "IONOSPHERIC CORR")
                                : IonLineVersion2(state.ionAlpha, "ION ALPHA") +
                                      IonLineVersion2(state.ionBeta, "ION BETA");
  if (layout.ionLine >= 0) {
    out.seekp(layout.ionLine);
    out << lines;
  } else if (layout.ionInsertAt >= 0) {
    // The header had none: the lines go in and everything after them moves down.
    out.seekg(layout.ionInsertAt);
    // The rest of the file is held in memory, since writing the new lines would otherwise run over
    // it. The seek that follows is also what a file stream needs between reading and writing.
    const std::string rest((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    out.clear();
    out.seekp(layout.ionInsertAt);
    out << lines << rest;
    // From now on the lines exist, so the next call overwrites them instead of inserting a second
    // pair.
    layout.ionLine = layout.ionInsertAt;
    // A leap line behind the insertion has moved down by its length; an absent one, at -1, does
    // not pass this test.
    if (layout.leapLine > layout.ionInsertAt)
      layout.leapLine += static_cast<std::streamoff>(lines.size());
  }
  // Back to the end, or the next record would be written over the header or the records after it.
  out.seekp(0, std::ios::end);
}

void PatchGloNavLeap(std::ostream& out, const NavHeaderLayout& layout,
                     const InputDecoderState& state) {
  // Headers without a marked leap line, including those not written at all, are left alone.
  if (layout.leapLine < 0) return;
  out.seekp(layout.leapLine);
  out << GloLeapLine(state);
  out.seekp(0, std::ios::end);
}
