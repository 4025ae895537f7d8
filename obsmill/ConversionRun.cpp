#include "obsmill/ConversionRun.h"

#include "obsmill/CmrDecoder.h"
#include "obsmill/EpochReorderBuffer.h"
#include "obsmill/GnssTime.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/OutputNames.h"
#include "obsmill/PositionList.h"
#include "obsmill/ReceiverLogReader.h"
#include "obsmill/RinexNavWriter.h"
#include "obsmill/RinexObsWriter.h"
#include "obsmill/RinexOptions.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/Rtcm3WeekKeeper.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"
#include "obsmill/UbxDecoder.h"
#include "platform/ReplacingFile.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using FrameReader = DecodeResult (*)(InputDecoderState& state, std::istream& in);

struct SourceFormatRow {
  SourceFormat format;
  FrameReader reader;  // null: the format's decoder is not part of this build
  bool prnMappingA;
  bool threeSlots;
  bool secondAntenna;
  bool headerTimePerFrame;  // each frame carries its own week and seconds
};

// The tagged log has no reader yet.
constexpr SourceFormatRow kSourceFormats[] = {
    {SourceFormat::kUbx, ReadUbxFrame, false, false, false, false},
    {SourceFormat::kKr230, ReadReceiverLogFrame, true, false, false, true},
    {SourceFormat::kRtcm3, ReadRtcm3Frame, false, false, false, false},
    {SourceFormat::kKr260, ReadReceiverLogFrame, true, false, false, true},
    {SourceFormat::kKr360DualAntenna, ReadReceiverLogFrame, true, false, true, true},
    {SourceFormat::kKl490, ReadReceiverLogFrame, false, false, false, true},
    {SourceFormat::kMirel, ReadReceiverLogFrame, false, true, false, true},
    {SourceFormat::kTaggedLog, nullptr, false, false, false, true},
    {SourceFormat::kCmr, ReadCmrFrame, false, false, false, false},
};

bool IsCalendarDate(int week, double seconds) {
  const CalendarTime c = GpsWeekToCalendar(week, seconds, CalendarRounding::kHundredths);
  return IsAcceptedGpsDate(c.year, c.month, c.day);
}

// Bytes of a source looked at for the logs a receiver writes as text.
constexpr size_t kAsciiLogLookBytes = 1 << 16;

// The first receiver ASCII log name among the source's first lines; empty when there is none.
std::string FirstAsciiLogName(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(kAsciiLogLookBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  for (size_t at = 0; at < head.size();) {
    const size_t end = std::min(head.find('\n', at), head.size());
    const std::string_view name = ReceiverAsciiLogName(std::string_view(head).substr(at, end - at));
    if (!name.empty()) return std::string(name);
    at = end + 1;
  }
  return {};
}

// Why a run wrote nothing: a receiver's ASCII logs are named, as Obsmill reads binary logs only.
std::string NoEpochMessage(const std::string& sourcePath) {
  const std::string asciiLog = FirstAsciiLogName(sourcePath);
  if (asciiLog.empty()) return "No observation epoch with a known GPS week.";
  return "The file holds the receiver's ASCII logs (" + asciiLog +
         " and the like), which are not read: Obsmill reads its binary logs (RANGEB, RANGECMPB).";
}

const SourceFormatRow* FindSourceFormat(SourceFormat format) {
  for (const auto& row : kSourceFormats) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

struct NavFileRow {
  NavFileKind kind;
  const char* suffix;
  const char* openFailure;
};

constexpr NavFileRow kNavFiles[] = {
    {NavFileKind::kGps, "n", "Invalid GPS EPH Save File Path."},
    {NavFileKind::kGlonass, "g", "Invalid GLO EPH Save File Path."},
    {NavFileKind::kGalileo, "l", "Invalid GAL EPH Save File Path."},
    {NavFileKind::kQzss, "q", "Invalid qzss EPH Save File Path."},
    {NavFileKind::kBds, "c", "Invalid BDS EPH Save File Path."},
    {NavFileKind::kMixed, "p", "Invalid EPH Save File Path."},
};
constexpr size_t kNavFileCount = sizeof(kNavFiles) / sizeof(kNavFiles[0]);
constexpr int kProgressEvery = 100;
// How far a stream of time-of-week messages must move past an epoch before it is written: a
// message a few seconds late, or a system stamped 14 s apart, still joins its epoch.
constexpr double kReorderHoldSeconds = 30.0;

struct NavFile {
  platform::ReplacingFile file;
  NavHeaderLayout layout;
  int records = 0;
};

struct PendingEvent {
  int week;
  double seconds;
};

// A GLONASS epoch of an RTCM 3 stream that came before the stream's first GPS time: its time is
// placed once that time comes.
struct UnplacedEpoch {
  std::unique_ptr<ObsEpoch> epoch;
  GloEpochTime glo;
};

// GLONASS epochs held for the stream's first GPS time at most: a stream that sends none within
// them has no GPS time to wait for (a GLONASS-only base).
constexpr size_t kMaxUnplacedEpochs = 64;

// A run failed: the message says why and every partial output goes away.
struct RunAborted {
  std::string message;
  bool cancelled = false;
};

constexpr size_t kReadBufferBytes = 1 << 20;

// Frames between two looks at the share of the source read.
constexpr uint32_t kShareEveryFrames = 256;

class ConversionRun {
 public:
  ConversionRun(const ConversionRequest& request, LeapSecondCarry& leap,
                ConversionProgress* progress, const platform::Clock& clock)
      : request_(request),
        leap_(leap),
        progress_(progress),
        clock_(clock),
        state_(std::make_unique<InputDecoderState>()),
        names_(request.saveFolder, request.stationName, request.stxid) {}

  ConversionResult Run();

 private:
  void SetUpOptions();
  void ReadSource(std::istream& in, FrameReader reader);
  void ReportShareRead(std::istream& in);
  void OnFrameTime();
  std::optional<GpsWeekTime> FrameTime() const;
  void OnEpochFrame();
  void AddToReorder(const ObsEpoch& epoch, int week);
  void HoldUnplaced();
  void PlaceUnplaced();
  void AdoptUnplaced();
  void WriteWaitingStationLine();
  void WritePendingEpoch();
  void WriteEpoch(const ObsEpoch& epoch, int week);
  void WriteEvent(const PendingEvent& event);
  void OnEventMark();
  void OnEphemeris();
  void AppendNavRecord(NavFileKind kind);
  void OnStationInfo();
  void OnIonUtc();
  bool DatedOutsideCalendar(DecodeResult result);
  void NoteVersion2LeftOut(ConversionResult& result) const;
  void NoteLeftOut(ConversionResult& result) const;
  void NoteUbxWithoutRawx(ConversionResult& result) const;
  void Finish();
  void OpenOrAbort(platform::ReplacingFile& file, const std::string& path, const char* failure);
  NavFile& Nav(NavFileKind kind) { return nav_[static_cast<size_t>(kind)]; }
  void CommitAll();

  const ConversionRequest& request_;
  LeapSecondCarry& leap_;
  ConversionProgress* progress_;
  const platform::Clock& clock_;
  std::unique_ptr<InputDecoderState> state_;
  RinexOptions options_;
  std::unique_ptr<RinexObsWriter> writer_;
  OutputNames names_;
  const SourceFormatRow* format_ = nullptr;
  std::optional<Rtcm3WeekKeeper> rtcmWeek_;
  std::optional<EpochReorderBuffer> reorder_;
  std::vector<UnplacedEpoch> unplaced_;
  int outOfOrder_ = 0;             // messages left out: their epoch was already written
  std::map<int, int> navLeftOut_;  // ephemerides a version 2 run has no file for, by system
  int navUnfit_ = 0;               // ephemerides with a value no navigation field can hold
  int ionUnfit_ = 0;               // ionosphere messages likewise
  int outsideCalendar_ = 0;        // epochs and marks dated outside the calendar's years
  uint32_t lastOutsideSerial_ = 0;

  platform::ReplacingFile obsFile_;
  platform::ReplacingFile secondFile_;
  std::array<NavFile, kNavFileCount> nav_;
  platform::ReplacingFile posFile_;
  std::vector<platform::ReplacingFile*> created_;

  bool weekKnown_ = false;
  bool stationSeen_ = false;
  bool stationLineWaiting_ = false;  // station information came before the stream's own time
  uint64_t sourceSize_ = 0;
  uint32_t framesRead_ = 0;
  int shareRead_ = -1;
  std::unique_ptr<ObsEpoch> pending_ = std::make_unique<ObsEpoch>();
  bool pendingValid_ = false;
  uint32_t pendingSerial_ = 0;
  int pendingWeek_ = 0;
  std::vector<PendingEvent> queuedEvents_;
};

void ConversionRun::SetUpOptions() {
  options_ = InitRinexOptions();
  options_.version = request_.rinexVersion;
  options_.sourceFormat = request_.sourceFormat;
  options_.gps = request_.gps;
  options_.glonass = request_.glonass;
  options_.bds = request_.bds;
  options_.galileo = request_.galileo;
  if (!options_.gps && !options_.glonass && !options_.bds && !options_.galileo) options_.gps = true;
  options_.markerName = request_.stxid.empty() ? request_.stationName : request_.stxid;
  options_.markerName = options_.markerName.substr(0, 63);
  if (!request_.markerNumber.empty()) options_.markerNumber = request_.markerNumber.substr(0, 31);
  options_.programTime = clock_.SecondsSince1970();
  state_->clockTime = options_.programTime;
  if (request_.sourceFormat == SourceFormat::kRtcm3) {
    // The receiver and antenna are named only as the stream's 1007, 1008 and 1033 name them:
    // an invented antenna type would select a wrong calibration in post-processing.
    options_.antennaType.clear();
    state_->station.antennaType.clear();
    rtcmWeek_.emplace(request_.startWeek, request_.startSeconds);
  }
  if (request_.sourceFormat == SourceFormat::kCmr) {
    rtcmWeek_.emplace(request_.startWeek, request_.startSeconds);
    rtcmWeek_->SeedSeconds(*state_);
  }
  if (rtcmWeek_) reorder_.emplace(kReorderHoldSeconds);
  writer_ = std::make_unique<RinexObsWriter>(options_, request_.interval);
  writer_->SetGlonassChannels(&state_->gloChannels);
  writer_->SetGlonassBiases(&state_->gloBiases);
  if (progress_)
    writer_->SetEpochListener([progress = progress_](int n) { progress->OnEpochWritten(n); });
}

void ConversionRun::OpenOrAbort(platform::ReplacingFile& file, const std::string& path,
                                const char* failure) {
  if (!file.Open(path)) throw RunAborted{failure};
  created_.push_back(&file);
}

// The time that dates the outputs: the frame's own, else (a stream that carries only times of
// week, before its first) the start time's.
std::optional<GpsWeekTime> ConversionRun::FrameTime() const {
  if (!CurrentWeekKnown(*state_)) return std::nullopt;
  if (const std::optional<GpsWeekTime> now = CurrentTime(*state_)) return now;
  if (rtcmWeek_) return rtcmWeek_->Reference();
  return std::nullopt;
}

void ConversionRun::OnFrameTime() {
  if (weekKnown_) return;
  const std::optional<GpsWeekTime> time = FrameTime();
  if (!time || !IsCalendarDate(time->week, time->seconds)) return;
  weekKnown_ = true;
  names_.SetYear(GpsWeekToCalendar(time->week, time->seconds, CalendarRounding::kHundredths).year);
}

// Each range frame returns the epoch collected so far; the epoch is written once a frame of a
// later epoch arrives (or the source ends), so an epoch spread over several frames is written
// once and whole.
void ConversionRun::OnEpochFrame() {
  if (state_->currentWeek == 0 || state_->epoch.count == 0) return;
  if (reorder_) {
    if (state_->rtcm.provisionalGlo) {
      HoldUnplaced();
      return;
    }
    PlaceUnplaced();
    AddToReorder(state_->epoch, state_->currentWeek);
    return;
  }
  if (pendingValid_ && pendingSerial_ != state_->epochSerial) WritePendingEpoch();
  const ObsEpoch& epoch = state_->epoch;
  pending_->count = epoch.count;
  pending_->time = epoch.time;
  std::copy(epoch.records.begin(), epoch.records.begin() + epoch.count, pending_->records.begin());
  pendingSerial_ = state_->epochSerial;
  pendingWeek_ = state_->currentWeek;
  pendingValid_ = true;
}

// Messages of one time join one epoch whatever came between them.
void ConversionRun::AddToReorder(const ObsEpoch& epoch, int week) {
  if (!reorder_->Add(epoch, week)) {
    ++outOfOrder_;
    return;
  }
  reorder_->ReleaseSettled([this](const ObsEpoch& e, int w) { WriteEpoch(e, w); });
}

void ConversionRun::HoldUnplaced() {
  UnplacedEpoch held{std::make_unique<ObsEpoch>(state_->epoch), *state_->rtcm.provisionalGlo};
  unplaced_.push_back(std::move(held));
  if (unplaced_.size() > kMaxUnplacedEpochs) AdoptUnplaced();
}

// The stream's first GPS time has come: the GLONASS epochs before it are placed next to it.
void ConversionRun::PlaceUnplaced() {
  if (unplaced_.empty() || !state_->currentSeconds) return;
  const int week = state_->currentWeek;
  const double now = *state_->currentSeconds;
  const double nowSinceOrigin = GpsWeekTime{week, now}.SinceOrigin();
  std::vector<UnplacedEpoch> held = std::move(unplaced_);
  unplaced_.clear();
  for (UnplacedEpoch& u : held) {
    u.epoch->time = GloEpochToGps(u.glo, now, week, state_->leapSeconds);
    AddToReorder(*u.epoch, NearestWeek(nowSinceOrigin, u.epoch->time));
  }
}

// No GPS time came (a GLONASS-only stream, or its end): the days the messages carry stand; a
// time without its day can only go next to the start, the one time there is. The last one
// placed is the stream's time from then on.
void ConversionRun::AdoptUnplaced() {
  std::vector<UnplacedEpoch> held = std::move(unplaced_);
  unplaced_.clear();
  for (UnplacedEpoch& u : held) {
    const std::optional<GpsWeekTime> reference = rtcmWeek_->Reference();
    std::optional<double> near;
    if (!u.glo.dayOfWeek && reference) near = reference->seconds;
    const int week = reference ? reference->week : state_->currentWeek;
    u.epoch->time = GloEpochToGps(u.glo, near, week, state_->leapSeconds);
    const int placedWeek = rtcmWeek_->WeekOf(u.epoch->time, week);
    rtcmWeek_->Placed(placedWeek, u.epoch->time);
    AddToReorder(*u.epoch, placedWeek);
    state_->currentWeek = static_cast<uint16_t>(placedWeek);
    state_->currentSeconds = u.epoch->time;
  }
}

void ConversionRun::WritePendingEpoch() {
  if (!pendingValid_) return;
  pendingValid_ = false;
  WriteEpoch(*pending_, pendingWeek_);
}

void ConversionRun::WriteEpoch(const ObsEpoch& epoch, int week) {
  if (!obsFile_.IsOpen()) {
    OpenOrAbort(obsFile_, names_.PathFor("o"), "Invalid Obs Save File Path.");
    writer_->AttachMain(obsFile_.Stream());
    if (format_->secondAntenna) {
      OpenOrAbort(secondFile_, names_.SecondAntennaPath(),
                  "Invalid Second antenna Obs Save File Path.");
      writer_->AttachSecondAntenna(secondFile_.Stream());
    }
  }
  const int before = writer_->EpochsWritten();
  if (writer_->WriteEpoch(epoch, week) == ObsWriteResult::kOlder) ++outOfOrder_;
  const int after = writer_->EpochsWritten();
  if (progress_ && after != before && after % kProgressEvery == 0)
    progress_->OnEpochsProcessed(after);
  for (const PendingEvent& event : queuedEvents_) WriteEvent(event);
  queuedEvents_.clear();
}

void ConversionRun::WriteEvent(const PendingEvent& event) {
  writer_->WriteEvent(event.week, event.seconds);
}

// A mark that belongs after the epoch still being collected waits for it; a late one (earlier
// than that epoch) goes out at once.
void ConversionRun::OnEventMark() {
  if (!state_->currentSeconds) return;
  const PendingEvent event{state_->currentWeek, *state_->currentSeconds};
  if (pendingValid_ && GpsWeekTime{event.week, event.seconds}.SinceOrigin() >=
                           GpsWeekTime{pendingWeek_, pending_->time}.SinceOrigin()) {
    queuedEvents_.push_back(event);
    return;
  }
  WriteEvent(event);
}

void ConversionRun::AppendNavRecord(NavFileKind kind) {
  NavFile& nav = Nav(kind);
  if (!nav.file.IsOpen()) {
    const NavFileRow& row = kNavFiles[static_cast<size_t>(kind)];
    OpenOrAbort(nav.file, names_.PathFor(row.suffix), row.openFailure);
    nav.layout = WriteNavHeader(kind, nav.file.Stream(), *state_, options_);
    // Ionosphere data that came before the file existed go into its header at once.
    if (kind == NavFileKind::kGps && state_->ionValid) {
      PatchGpsNavIono(nav.file.Stream(), nav.layout, *state_, options_);
    }
  }
  if (WriteNavRecord(kind, nav.file.Stream(), *state_, options_) == 1) ++nav.records;
}

void ConversionRun::OnEphemeris() {
  NavFileKind kind;
  const int satellite = state_->lastEphemerisSatellite;
  if (!NavKindOfSatellite(satellite, kind)) return;
  const int system = SatelliteToSystem(satellite);
  if (!options_.SystemOn(system)) return;
  if (!NavRecordFits(*state_)) {
    ++navUnfit_;
    return;
  }
  if (options_.IsVersion3()) AppendNavRecord(NavFileKind::kMixed);
  // RINEX 2 has no BDS or QZSS navigation file: a version 2 run leaves them to version 3.
  if (!options_.IsVersion3() && (kind == NavFileKind::kBds || kind == NavFileKind::kQzss)) {
    ++navLeftOut_[system];
    return;
  }
  AppendNavRecord(kind);
}

// What a version 2 run left out, for the user: RINEX 2 defines no BDS and no QZSS.
void ConversionRun::NoteVersion2LeftOut(ConversionResult& result) const {
  std::string parts;
  for (int system : {kSysBds, kSysQzss}) {
    const auto obs = writer_->LeftOut().find(system);
    const auto nav = navLeftOut_.find(system);
    const int epochs = obs == writer_->LeftOut().end() ? 0 : obs->second;
    const int records = nav == navLeftOut_.end() ? 0 : nav->second;
    if (epochs == 0 && records == 0) continue;
    if (!parts.empty()) parts += " and ";
    parts += Format("%s (%s, %s)", system == kSysBds ? "BDS" : "QZSS",
                    CountOf(epochs, "satellite-epoch", "satellite-epochs").c_str(),
                    CountOf(records, "ephemeris", "ephemerides").c_str());
  }
  if (!parts.empty())
    result.notes.push_back("The RINEX 2 files leave out " + parts +
                           ", which RINEX 2 does not define; convert to RINEX 3.02 to keep them.");
  if (const int second = writer_->SecondSignalsLeftOut(); second > 0)
    result.notes.push_back(
        "The RINEX 2 files keep one signal per band: of " +
        CountOf(second, "satellite-epoch", "satellite-epochs") +
        " a second signal's phase, Doppler and C/N0 were left out; convert to RINEX 3.02 to "
        "keep them.");
}

// What the run left out because no RINEX file could hold it, for the user.
void ConversionRun::NoteLeftOut(ConversionResult& result) const {
  if (outsideCalendar_ > 0)
    result.notes.push_back(
        Format("%s dated outside the years %d to %d %s left out.",
               CountOf(outsideCalendar_, "epoch or mark", "epochs and marks").c_str(),
               kFirstGpsYear, kLastGpsYear, outsideCalendar_ == 1 ? "was" : "were"));
  if (navUnfit_ > 0 || ionUnfit_ > 0)
    result.notes.push_back(
        Format("%s and %s with values no orbit has (not finite or beyond 1e99) were left out.",
               CountOf(navUnfit_, "ephemeris", "ephemerides").c_str(),
               CountOf(ionUnfit_, "ionosphere message", "ionosphere messages").c_str()));
}

// A UBX recording of an older receiver: its raw measurements are in messages Obsmill does not
// read.
void ConversionRun::NoteUbxWithoutRawx(ConversionResult& result) const {
  if (request_.sourceFormat != SourceFormat::kUbx || state_->ubx.rawxMessages > 0) return;
  std::string note = "No RXM-RAWX message came: Obsmill reads UBX observations from RXM-RAWX only";
  const uint32_t older = state_->ubx.olderRawMessages;
  if (older > 0)
    note += Format(
        " (the recording's %s, of older receivers, %s not read)",
        CountOf(older, "RXM-RAW or RXM-SFRB message", "RXM-RAW and RXM-SFRB messages").c_str(),
        older == 1 ? "is" : "are");
  result.notes.push_back(note + ".");
}

// An epoch or a mark whose week puts it outside the calendar's years comes from corrupt data:
// it is refused before it can date a file.
bool ConversionRun::DatedOutsideCalendar(DecodeResult result) {
  if (result != DecodeResult::kEpoch && result != DecodeResult::kEventMark) return false;
  if (state_->currentWeek == 0) return false;
  if (result == DecodeResult::kEventMark && !state_->currentSeconds) return false;
  const double seconds =
      result == DecodeResult::kEpoch ? state_->epoch.time : *state_->currentSeconds;
  if (IsCalendarDate(state_->currentWeek, seconds)) return false;
  if (result == DecodeResult::kEventMark || lastOutsideSerial_ != state_->epochSerial ||
      outsideCalendar_ == 0)
    ++outsideCalendar_;
  lastOutsideSerial_ = state_->epochSerial;
  return true;
}

void ConversionRun::OnStationInfo() {
  stationSeen_ = true;
  if (!request_.positionList) return;
  stationLineWaiting_ = true;
  WriteWaitingStationLine();
}

// A line is dated by the stream's own time: station information that came before it waits.
void ConversionRun::WriteWaitingStationLine() {
  if (!stationLineWaiting_ || !CurrentTime(*state_)) return;
  if (!posFile_.IsOpen())
    OpenOrAbort(posFile_, names_.PathFor("pos"), "Invalid POS Save File Path.");
  WritePosLine(posFile_.Stream(), *state_);
  stationLineWaiting_ = false;
}

void ConversionRun::OnIonUtc() {
  if (!IonosphereFits(*state_)) {
    ++ionUnfit_;
    return;
  }
  NavFile& gps = Nav(NavFileKind::kGps);
  if (gps.records > 0) PatchGpsNavIono(gps.file.Stream(), gps.layout, *state_, options_);
  NavFile& glo = Nav(NavFileKind::kGlonass);
  if (glo.records > 0) PatchGloNavLeap(glo.file.Stream(), glo.layout, *state_);
}

void ConversionRun::ReadSource(std::istream& in, FrameReader reader) {
  for (;;) {
    if (format_->headerTimePerFrame) {
      state_->currentSeconds.reset();
      state_->currentWeek = 0;
    }
    if (rtcmWeek_) rtcmWeek_->BeforeFrame(*state_);
    const DecodeResult result = reader(*state_, in);
    if (result == DecodeResult::kEndOfFile) break;
    if (progress_ && progress_->CancelRequested()) throw RunAborted{kConversionCancelledText, true};
    if (progress_ && ++framesRead_ % kShareEveryFrames == 0) ReportShareRead(in);
    if (rtcmWeek_ && result == DecodeResult::kEpoch && !state_->rtcm.provisionalGlo)
      rtcmWeek_->AfterEpoch(*state_);
    if (DatedOutsideCalendar(result)) continue;
    OnFrameTime();
    switch (result) {
      case DecodeResult::kEpoch:
        OnEpochFrame();
        break;
      case DecodeResult::kEphemeris:
        OnEphemeris();
        break;
      case DecodeResult::kEventMark:
        OnEventMark();
        break;
      case DecodeResult::kStationInfo:
        OnStationInfo();
        break;
      case DecodeResult::kIonUtc:
        OnIonUtc();
        break;
      default:
        break;
    }
    WriteWaitingStationLine();
  }
  if (in.bad()) throw RunAborted{"Source read error."};
}

void ConversionRun::ReportShareRead(std::istream& in) {
  const std::streamoff at = in.tellg();
  if (at < 0 || sourceSize_ == 0) return;
  const int share =
      static_cast<int>(std::min<uint64_t>(100, static_cast<uint64_t>(at) * 100 / sourceSize_));
  if (share <= shareRead_) return;
  shareRead_ = share;
  progress_->OnShareRead(share);
}

void ConversionRun::Finish() {
  WritePendingEpoch();
  if (!unplaced_.empty()) AdoptUnplaced();
  if (reorder_) reorder_->ReleaseAll([this](const ObsEpoch& e, int week) { WriteEpoch(e, week); });
  for (const PendingEvent& event : queuedEvents_) WriteEvent(event);
  queuedEvents_.clear();
  writer_->Flush();
  if (obsFile_.IsOpen()) {
    if (const auto& given = request_.position) {
      StationInfo& s = state_->station;
      GeodeticToEcef(given->latitude, given->longitude, given->height, s.x, s.y, s.z);
    }
    if (request_.position || stationSeen_) {
      PatchObsHeaderStation(obsFile_.Stream(), writer_->MainLayout(), *state_, options_);
    }
    writer_->FinishHeaders();
  }
}

void ConversionRun::CommitAll() {
  for (platform::ReplacingFile* file : created_) {
    if (!file->Commit()) throw RunAborted{"Cannot write " + file->Path() + "."};
  }
}

ConversionResult ConversionRun::Run() {
  ConversionResult result;
  format_ = FindSourceFormat(request_.sourceFormat);
  if (!format_ || !format_->reader) {
    result.message = "Unknown Source File Format.";
    return result;
  }
  // A large buffer: with the stream's own 8 KB a day's recording takes 50 000 reads.
  std::vector<char> readBuffer(kReadBufferBytes);
  std::ifstream in;
  in.rdbuf()->pubsetbuf(readBuffer.data(), static_cast<std::streamsize>(readBuffer.size()));
  in.open(request_.sourcePath, std::ios::binary);
  if (!in) {
    result.message = "Invalid Source File Path.";
    return result;
  }
  state_->leapSeconds = leap_.value;
  ResetDecoderState(*state_);
  state_->prnMappingA = format_->prnMappingA;
  state_->threeSlots = format_->threeSlots;
  state_->secondAntenna = format_->secondAntenna;
  SetUpOptions();
  std::error_code sizeError;
  sourceSize_ = std::filesystem::file_size(request_.sourcePath, sizeError);
  if (sizeError) sourceSize_ = 0;
  try {
    ReadSource(in, format_->reader);
    Finish();
    CommitAll();
  } catch (const RunAborted& aborted) {
    for (platform::ReplacingFile* file : created_) file->Discard();
    result.message = aborted.message;
    result.cancelled = aborted.cancelled;
    result.epochsWritten = writer_->EpochsWritten();
    return result;
  }
  leap_.value = state_->leapSeconds;
  for (const platform::ReplacingFile* file : created_) result.files.push_back(file->Path());
  result.weekKnown = weekKnown_;
  result.epochsWritten = writer_->EpochsWritten();
  result.code = weekKnown_ && result.epochsWritten > 0 ? 0 : 1;
  if (outOfOrder_ > 0)
    result.notes.push_back(Format("%s out of order %s left out",
                                  CountOf(outOfOrder_, "message", "messages").c_str(),
                                  outOfOrder_ == 1 ? "was" : "were"));
  NoteVersion2LeftOut(result);
  NoteLeftOut(result);
  NoteUbxWithoutRawx(result);
  if (result.code != 0) result.message = NoEpochMessage(request_.sourcePath);
  return result;
}

}  // namespace

ConversionResult ConvertRecording(const ConversionRequest& request, LeapSecondCarry& leap,
                                  ConversionProgress* progress, const platform::Clock& clock) {
  ConversionRun run(request, leap, progress, clock);
  return run.Run();
}
