#include "obsmill/RinexObsWriter.h"

#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEventFlag = 5;
constexpr int kIdsPerLineVersion2 = 12;

std::string Line(const std::string& text) {
  return text + "\n";
}

std::string TimeLine(const CalendarTime& c, const char* label) {
  return Format("  %4d%6d%6d%6d%6d%13.7f     %-12s%-20s", c.year, c.month, c.day, c.hour, c.minute,
                c.seconds, "GPS", label);
}

// INTERVAL is optional: an interval its field cannot hold (epochs 1 000 000 s or more apart)
// leaves a blank comment in its place, so the header keeps its lines for the end patch.
std::string IntervalLine(double interval) {
  const std::string field = Format("%10.3f", interval);
  if (field.size() > 10 || !std::isfinite(interval)) return Format("%-60s%-20s", "", "COMMENT");
  return Format("%s%50s%-20s", field.c_str(), " ", "INTERVAL");
}

// "%c%02d": the system letter and the PRN (GLONASS slot).
void AppendSatelliteId(std::string& out, int satellite) {
  int prn = 0;
  const int system = SatelliteToSystem(satellite, prn);
  out += SystemLetter(system);
  if (prn >= 100) {
    out += std::to_string(prn);
    return;
  }
  out += static_cast<char>('0' + prn / 10);
  out += static_cast<char>('0' + prn % 10);
}

std::string EpochLine(const RinexOptions& options, const CalendarTime& c, int flag, int count) {
  if (options.IsVersion3()) {
    return Format("> %04d %02d %02d %02d %02d%11.7f  %d%3d%21s", c.year, c.month, c.day, c.hour,
                  c.minute, c.seconds, flag, count, "");
  }
  return Format(" %02d %02d %02d %02d %02d%11.7f  %d%3d", c.year % 100, c.month, c.day, c.hour,
                c.minute, c.seconds, flag, count);
}

}  // namespace

constexpr int kCensusEpochs = 30;
// What a sink gathers before it writes: large enough that the system calls do not count, small
// enough that memory stays flat.
constexpr size_t kGatheredBytes = 256 * 1024;
// Lines of GLONASS SLOT / FRQ # for all 24 slots, eight to a line.
constexpr size_t kGloSlotLines = 3;

std::string ObsValueField(double value, int lli) {
  std::string field;
  AppendObsValue(field, value, lli);
  return field;
}

namespace {

// The IGS form of an antenna type: the model in 16 columns and the 4-character radome after it,
// the one the text names after a blank (as RTCM 3 descriptors give it) or else the given one.
std::string IgsAntennaName(const std::string& type, const std::string& radome) {
  constexpr size_t kModelColumns = 16;
  constexpr size_t kRadomeColumns = 4;
  std::string model = PrintableAscii(type);
  while (!model.empty() && model.back() == ' ') model.pop_back();
  // An antenna the source does not name has no radome either.
  if (model.empty()) return model;
  std::string named = PrintableAscii(radome);
  const size_t blank = model.find_last_of(' ');
  if (blank != std::string::npos && model.size() - blank - 1 == kRadomeColumns) {
    named = model.substr(blank + 1);
    model.erase(model.find_last_not_of(' ', blank) + 1);
  }
  if (model.size() > kModelColumns) return model;  // no room for a radome: the type as it is
  return Format("%-16s%-4.4s", model.c_str(), named.c_str());
}

}  // namespace

std::string AntennaTypeRecord(const std::string& number, const std::string& type,
                              const std::string& radome) {
  return Format("%-20.20s%-20.20s%20s%-20s", PrintableAscii(number).c_str(),
                IgsAntennaName(type, radome).c_str(), "", "ANT # / TYPE");
}

RinexObsWriter::RinexObsWriter(RinexOptions& options, std::optional<double> chosenInterval)
    : options_(options), detector_(chosenInterval), chosenInterval_(chosenInterval) {}

int RinexObsWriter::HeldEpochs() const {
  int count = 0;
  for (const HeldItem& item : held_) count += item.isEvent ? 0 : 1;
  return count;
}

void RinexObsWriter::Put(Sink& sink, const std::string& text) {
  sink.gathered += text;
  DrainWhenFull(sink);
}

void RinexObsWriter::DrainWhenFull(Sink& sink) {
  if (sink.gathered.size() >= kGatheredBytes) Drain(sink);
}

void RinexObsWriter::Drain(Sink& sink) {
  if (!sink.out || sink.gathered.empty()) return;
  sink.out->write(sink.gathered.data(), static_cast<std::streamsize>(sink.gathered.size()));
  sink.gathered.clear();
}

void RinexObsWriter::WriteHeader(Sink& sink) {
  if (!sink.out) return;
  Drain(sink);
  std::ostream& out = *sink.out;
  const CalendarTime first = GpsWeekToCalendar(firstWeek_, firstSeconds_, CalendarRounding::kExact);
  std::tm utc{};
  gmtime_r(&options_.programTime, &utc);
  const RinexOptions& o = options_;
  const auto put = [&out](const std::string& text) { out << Line(text); };
  put(Format("%9.2f%11s%-20s%-20s%-20s", plan_->Version(), " ", "OBSERVATION DATA", "M (MIXED)",
             "RINEX VERSION / TYPE"));
  put(Format("%-20.20s%-20.20s%04d%02d%02d %02d%02d%02d UTC %-20s", o.programName.c_str(),
             o.runBy.c_str(), utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
             utc.tm_min, utc.tm_sec, "PGM / RUN BY / DATE"));
  put(Format("%-60.60s%-20s", PrintableAscii(o.markerName).c_str(), "MARKER NAME"));
  put(Format("%-20.20s%-40.40s%-20s", PrintableAscii(o.markerNumber).c_str(), "", "MARKER NUMBER"));
  put(Format("%-20.20s%-40.40s%-20s", o.observer.c_str(), o.agency.c_str(), "OBSERVER / AGENCY"));
  sink.layout.receiverLine = out.tellp();
  put(Format("%-20.20s%-20.20s%-20.20s%-20s", o.receiverNumber.c_str(), o.receiverType.c_str(),
             o.receiverVersion.c_str(), "REC # / TYPE / VERS"));
  put(AntennaTypeRecord(o.antennaNumber, o.antennaType, o.radome));
  put(Format("%14.4f%14.4f%14.4f%-18s%-20s", ClampToFixed14(o.approxPosition[0]),
             ClampToFixed14(o.approxPosition[1]), ClampToFixed14(o.approxPosition[2]), "",
             "APPROX POSITION XYZ"));
  put(Format("%14.4f%14.4f%14.4f%-18s%-20s", ClampToFixed14(o.antennaDelta[0]),
             ClampToFixed14(o.antennaDelta[1]), ClampToFixed14(o.antennaDelta[2]), "",
             "ANTENNA: DELTA H/E/N"));
  sink.layout.intervalLine = out.tellp();
  put(IntervalLine(detector_.Interval()));
  for (const std::string& line : plan_->HeaderLines()) put(line);
  if (o.IsVersion3()) {
    // Phase shifts are not known for these receivers: one line per system says so.
    for (char letter : plan_->SystemLetters())
      put(Format("%c%59s%-20s", letter, "", "SYS / PHASE SHIFT"));
  }
  put(TimeLine(first, "TIME OF FIRST OBS"));
  sink.layout.lastObsLine = out.tellp();
  put(TimeLine(first, "TIME OF LAST OBS"));
  if (o.IsVersion3() && plan_->Declares(kSysGlonass)) {
    sink.layout.glonassSlotLine = out.tellp();
    for (const std::string& line : GlonassHeaderLines()) put(line);
  }
  put(Format("%-60.60s%-20s", "", "END OF HEADER"));
}

// "GLONASS SLOT / FRQ #": every GLONASS satellite written, with the channel its phases were
// computed with (the one the recording told, else the slot's default). The header keeps room
// for all 24 slots; lines it does not need are blank comments, so the list can be completed
// at the end in place.
std::vector<std::string> RinexObsWriter::GlonassSlotLines() const {
  std::vector<std::string> entries;
  for (int slot = 1; slot < static_cast<int>(kGloSlots); ++slot) {
    if (!gloWritten_[slot]) continue;
    const int8_t told = gloChannels_ ? (*gloChannels_)[slot] : kGloChannelUnknown;
    entries.push_back(
        Format("R%02d %2d", slot, told != kGloChannelUnknown ? told : DefaultGloChannel(slot)));
  }
  std::vector<std::string> lines;
  std::string line = Format("%3d", static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && i % 8 == 0) {
      lines.push_back(Format("%-60s%-20s", line.c_str(), "GLONASS SLOT / FRQ #"));
      line = std::string(3, ' ');
    }
    line += " " + entries[i];
  }
  lines.push_back(Format("%-60s%-20s", line.c_str(), "GLONASS SLOT / FRQ #"));
  while (lines.size() < kGloSlotLines) lines.push_back(Format("%-60s%-20s", "", "COMMENT"));
  return lines;
}

// The biases the station sent (blank for a signal it gave none, and all blank without 1230).
std::vector<std::string> RinexObsWriter::GlonassHeaderLines() const {
  static const char* const kSignals[kGloBiasSignals] = {"C1C", "C1P", "C2C", "C2P"};
  std::vector<std::string> lines = GlonassSlotLines();
  std::string biases;
  for (size_t i = 0; i < kGloBiasSignals; ++i) {
    const std::optional<double> value = gloBiases_ ? (*gloBiases_)[i] : std::nullopt;
    biases += Format(" %-3s %8s", kSignals[i], value ? Format("%8.3f", *value).c_str() : "");
  }
  lines.push_back(Format("%-60s%-20s", biases.c_str(), "GLONASS COD/PHS/BIS"));
  return lines;
}

void RinexObsWriter::NoteWritten(const std::vector<const SatObservation*>& listed) {
  if (epochListener_) epochListener_(static_cast<int>(listed.size()));
  for (const SatObservation* record : listed) {
    int slot = 0;
    const int system = SatelliteToSystem(record->satellite, slot);
    if (system == kSysGlonass && slot > 0 && slot < static_cast<int>(kGloSlots))
      gloWritten_[slot] = true;
    if (plan_->LeavesOutASecondSignal(*record, system, MainFilter())) ++secondSignalsLeftOut_;
  }
}

void RinexObsWriter::NoteLeftOut(const ObsEpoch& epoch) {
  if (options_.IsVersion3()) return;
  const int count = std::clamp(epoch.count, 0, kMaxEpochSatellites);
  for (int i = 0; i < count; ++i) {
    const int system = SatelliteToSystem(epoch.records[i].satellite);
    if (options_.SystemOn(system) && !Version2DefinesSystem(system)) ++leftOut_[system];
  }
}

void RinexObsWriter::NoteGap(double t) {
  if (lastSeen_ >= 0.0) {
    const long hundredths = std::lround((t - lastSeen_) * 100.0);
    if (hundredths > 0) ++gapCounts_[hundredths];
  }
  lastSeen_ = t;
}

void RinexObsWriter::Release() {
  holding_ = false;
  plan_.emplace(options_, census_);
  for (const HeldItem& item : held_) {
    if (!item.isEvent) NoteWritten(ListedSatellites(item.epoch));
  }
  for (Sink* sink : {&main_, &second_}) {
    if (!sink->out) continue;
    WriteHeader(*sink);
  }
  for (const HeldItem& item : held_) {
    if (item.isEvent) {
      Put(main_, item.eventText);
      continue;
    }
    WriteEpochTexts(ListedSatellites(item.epoch), item.epoch, item.week);
  }
  held_.clear();
}

// A chosen interval took over: the file starts again at this epoch, keeping the event marks
// that were already written.
void RinexObsWriter::Restart(int week, double seconds) {
  firstWeek_ = week;
  firstSeconds_ = seconds;
  std::vector<HeldItem> events;
  for (HeldItem& item : held_) {
    if (item.isEvent) events.push_back(std::move(item));
  }
  // The epochs left behind are not in the file, so the run does not count them.
  epochsWritten_ -= static_cast<int>(held_.size() - events.size());
  held_ = std::move(events);
}

EntryFilter RinexObsWriter::MainFilter() const {
  return second_.out ? EntryFilter::kWithoutSlot2 : EntryFilter::kAll;
}

void RinexObsWriter::NoteSignals(const ObsEpoch& epoch) {
  const int count = std::clamp(epoch.count, 0, kMaxEpochSatellites);
  for (int i = 0; i < count; ++i) {
    const SatObservation& record = epoch.records[i];
    const int system = SatelliteToSystem(record.satellite);
    if (!options_.SystemOn(system)) continue;
    census_.Note(record, system, MainFilter());
    if (second_.out) census_.Note(record, system, EntryFilter::kOnlySlot2);
  }
}

std::vector<const SatObservation*> RinexObsWriter::ListedSatellites(const ObsEpoch& epoch) const {
  const int count = std::clamp(epoch.count, 0, kMaxEpochSatellites);
  // Insertion sort, stable: the first of two records of one satellite is the one listed.
  std::array<const SatObservation*, kMaxEpochSatellites> sorted{};
  std::array<int, kMaxEpochSatellites> order{};
  for (int i = 0; i < count; ++i) {
    const SatObservation* record = &epoch.records[i];
    const int key = ListingOrder(record->satellite);
    int at = i;
    for (; at > 0 && order[at - 1] > key; --at) {
      sorted[at] = sorted[at - 1];
      order[at] = order[at - 1];
    }
    sorted[at] = record;
    order[at] = key;
  }
  std::vector<const SatObservation*> listed;
  listed.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const SatObservation* record = sorted[i];
    if (!listed.empty() && listed.back()->satellite == record->satellite) continue;
    const int system = SatelliteToSystem(record->satellite);
    if (!options_.SystemOn(system) || !plan_->Declares(system)) continue;
    // Both files list the same satellites, so the second antenna's slot counts too.
    const bool secondAntennaData =
        second_.out && plan_->HasDeclaredData(*record, system, EntryFilter::kOnlySlot2);
    if (!secondAntennaData && !plan_->HasDeclaredData(*record, system, MainFilter())) continue;
    listed.push_back(record);
  }
  return listed;
}

void RinexObsWriter::WriteEpochTexts(const std::vector<const SatObservation*>& listed,
                                     const ObsEpoch& epoch, int week) {
  for (Sink* sink : {&main_, &second_}) {
    if (!sink->out) continue;
    AppendEpochText(sink->gathered, listed, epoch, week, sink->secondAntenna);
    DrainWhenFull(*sink);
  }
}

void RinexObsWriter::AppendEpochText(std::string& text,
                                     const std::vector<const SatObservation*>& listed,
                                     const ObsEpoch& epoch, int week, bool secondAntenna) const {
  const CalendarTime c = GpsWeekToCalendar(week, epoch.time, CalendarRounding::kExact);
  text += EpochLine(options_, c, 0, static_cast<int>(listed.size()));
  if (options_.IsVersion3()) {
    text += "\n";
  } else {
    for (size_t i = 0; i < listed.size(); ++i) {
      if (i > 0 && i % kIdsPerLineVersion2 == 0) text += Format("\n%32s", "");
      AppendSatelliteId(text, listed[i]->satellite);
    }
    text += "\n";
  }
  const EntryFilter filter = secondAntenna ? EntryFilter::kOnlySlot2 : MainFilter();
  for (const SatObservation* record : listed) {
    if (options_.IsVersion3()) AppendSatelliteId(text, record->satellite);
    plan_->AppendFields(text, *record, SatelliteToSystem(record->satellite), filter);
  }
}

int RinexObsWriter::WriteEpoch(const ObsEpoch& epoch, int week) {
  if (!main_.out) return ObsWriteResult::kDropped;
  const double t = GpsWeekTime{week, epoch.time}.SinceOrigin();
  // The options' week stays -1 until the first epoch is written.
  std::optional<double> last;
  if (options_.lastWeek >= 0)
    last = GpsWeekTime{options_.lastWeek, options_.lastTime}.SinceOrigin();
  if (last && t <= *last + 1e-7) return ObsWriteResult::kOlder;
  const CalendarTime rounded = GpsWeekToCalendar(week, epoch.time, CalendarRounding::kHundredths);
  const IntervalDetector::Verdict verdict = detector_.Consider(t, last, rounded.seconds);
  if (!verdict.keep) return ObsWriteResult::kDropped;
  if (!plan_ && !holding_) {
    firstWeek_ = week;
    firstSeconds_ = epoch.time;
    holding_ = true;
  }
  if (verdict.restartFile) Restart(week, epoch.time);
  options_.lastWeek = week;
  options_.lastTime = epoch.time;
  NoteGap(t);
  NoteLeftOut(epoch);
  if (holding_) {
    // The header names the signals of the first epochs, so they wait for it.
    NoteSignals(epoch);
    HeldItem item;
    item.week = week;
    item.epoch.count = std::clamp(epoch.count, 0, kMaxEpochSatellites);
    item.epoch.time = epoch.time;
    std::copy(epoch.records.begin(), epoch.records.begin() + item.epoch.count,
              item.epoch.records.begin());
    held_.push_back(std::move(item));
    if (!detector_.Deciding() && HeldEpochs() >= kCensusEpochs) Release();
  } else {
    const std::vector<const SatObservation*> listed = ListedSatellites(epoch);
    NoteWritten(listed);
    WriteEpochTexts(listed, epoch, week);
  }
  ++epochsWritten_;
  return ObsWriteResult::kWritten;
}

int RinexObsWriter::WriteEvent(int week, double seconds) {
  if (!main_.out || epochsWritten_ == 0) return 0;
  const CalendarTime c = GpsWeekToCalendar(week, seconds, CalendarRounding::kExact);
  std::string text = EpochLine(options_, c, kEventFlag, 1) + "\n";
  text += Format("%12s # %-45d%-20s\n", "Manual Event", eventCounter_++, "COMMENT");
  if (holding_) {
    HeldItem item;
    item.isEvent = true;
    item.eventText = std::move(text);
    held_.push_back(std::move(item));
  } else {
    Put(main_, text);
  }
  return 1;
}

void RinexObsWriter::Flush() {
  if (holding_) Release();
  Drain(main_);
  Drain(second_);
}

void RinexObsWriter::FinishHeader(Sink& sink) {
  if (!sink.out || sink.layout.intervalLine < 0) return;
  Drain(sink);
  std::ostream& out = *sink.out;
  out.seekp(sink.layout.intervalLine);
  out << IntervalLine(options_.interval);
  out.seekp(sink.layout.lastObsLine);
  out << TimeLine(GpsWeekToCalendar(options_.lastWeek, options_.lastTime, CalendarRounding::kExact),
                  "TIME OF LAST OBS");
  if (sink.layout.glonassSlotLine >= 0) {
    out.seekp(sink.layout.glonassSlotLine);
    for (const std::string& line : GlonassHeaderLines()) out << Line(line);
  }
  out.seekp(0, std::ios::end);
}

void RinexObsWriter::FinishHeaders() {
  options_.interval = detector_.Interval();
  // A recording too short or too uneven for the detector still has a rate: its most common
  // gap between written epochs ("as recorded" keeps 0).
  if (std::fabs(options_.interval) < 1e-4 && chosenInterval_ != 0.0) {
    long best = 0;
    int bestCount = 0;
    for (const auto& [hundredths, count] : gapCounts_) {
      if (count > bestCount) {
        best = hundredths;
        bestCount = count;
      }
    }
    options_.interval = best * 0.01;
  }
  FinishHeader(main_);
  FinishHeader(second_);
}
