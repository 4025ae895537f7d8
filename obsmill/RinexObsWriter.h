#pragma once
// Writes the RINEX observation file (and the second-antenna file of dual-antenna recordings):
// header, epochs, event epochs, interval detection and the final header patches. The caller
// owns the streams; they must be seekable, since header lines are patched in place.

#include "obsmill/GnssTime.h"
#include "obsmill/IntervalDetector.h"
#include "obsmill/ObsTypePlan.h"
#include "obsmill/ObsTypes.h"
#include "obsmill/RinexOptions.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Where the patched lines of a written header start.
struct ObsHeaderLayout {
  std::streamoff receiverLine = -1;  // REC # / TYPE / VERS, followed by the three station lines
  std::streamoff intervalLine = -1;
  std::streamoff lastObsLine = -1;
  std::streamoff glonassSlotLine = -1;
};

namespace ObsWriteResult {
inline constexpr int kOlder = -1;
inline constexpr int kDropped = 0;
inline constexpr int kWritten = 1;
}  // namespace ObsWriteResult

class RinexObsWriter {
 public:
  RinexObsWriter(RinexOptions& options, std::optional<double> chosenInterval);

  void AttachMain(std::ostream& out) { main_.out = &out; }
  void AttachSecondAntenna(std::ostream& out) { second_.out = &out; }
  // Told the satellites of each epoch's record as the record takes its place in the file (the
  // epochs a restart leaves behind are never told).
  void SetEpochListener(std::function<void(int satellites)> listener) {
    epochListener_ = std::move(listener);
  }
  // The GLONASS frequency channels the decoder learned, by slot, for the header.
  void SetGlonassChannels(const GloChannelTable* channels) { gloChannels_ = channels; }
  // The GLONASS code-phase biases the station sent, for the header (read again at the end).
  void SetGlonassBiases(const GloCodePhaseBiases* biases) { gloBiases_ = biases; }

  // One epoch (week: GPS week of its time) to every attached file.
  int WriteEpoch(const ObsEpoch& epoch, int week);
  // An event epoch (flag 5, "Manual Event" comment) in the main file; only after the first
  // written epoch. Returns 1 when written, 0 when there is no epoch yet.
  int WriteEvent(int week, double seconds);
  // Writes out whatever waits for the interval decision or for a large write.
  void Flush();
  // INTERVAL and TIME OF LAST OBS of every attached file; after Flush.
  void FinishHeaders();

  int EpochsWritten() const { return epochsWritten_; }
  // Satellite-epochs of a version 2 file left out by system (BDS, QZSS: RINEX 2 defines none).
  const std::map<int, int>& LeftOut() const { return leftOut_; }
  // Satellite-epochs of a version 2 file whose second signal in a band was left out.
  int SecondSignalsLeftOut() const { return secondSignalsLeftOut_; }
  const ObsHeaderLayout& MainLayout() const { return main_.layout; }
  const RinexOptions& Options() const { return options_; }

 private:
  struct Sink {
    std::ostream* out = nullptr;
    bool secondAntenna = false;
    ObsHeaderLayout layout;
    // Epoch texts gathered for one large write: a stream writes each text over a kilobyte at
    // once, and a system call per epoch cost more than the epoch's formatting.
    std::string gathered;
  };
  // What waits for the header: epochs (whose fields follow the header's types) and events.
  struct HeldItem {
    bool isEvent = false;
    std::string eventText;
    int week = 0;
    ObsEpoch epoch;
  };

  int HeldEpochs() const;
  std::vector<std::string> GlonassSlotLines() const;
  // GLONASS SLOT / FRQ # and GLONASS COD/PHS/BIS, of a fixed length for the end patch.
  std::vector<std::string> GlonassHeaderLines() const;
  void NoteWritten(const std::vector<const SatObservation*>& listed);
  void NoteLeftOut(const ObsEpoch& epoch);
  void NoteGap(double t);
  EntryFilter MainFilter() const;
  void NoteSignals(const ObsEpoch& epoch);
  void WriteHeader(Sink& sink);
  static void Put(Sink& sink, const std::string& text);
  static void DrainWhenFull(Sink& sink);
  static void Drain(Sink& sink);
  void Release();
  void Restart(int week, double seconds);
  // The epoch's record in each attached file; listed: its ListedSatellites.
  void WriteEpochTexts(const std::vector<const SatObservation*>& listed, const ObsEpoch& epoch,
                       int week);
  void AppendEpochText(std::string& text, const std::vector<const SatObservation*>& listed,
                       const ObsEpoch& epoch, int week, bool secondAntenna) const;
  std::vector<const SatObservation*> ListedSatellites(const ObsEpoch& epoch) const;
  void FinishHeader(Sink& sink);

  RinexOptions& options_;
  IntervalDetector detector_;
  std::optional<double> chosenInterval_;
  const GloChannelTable* gloChannels_ = nullptr;
  const GloCodePhaseBiases* gloBiases_ = nullptr;
  std::map<long, int> gapCounts_;  // gaps between written epochs, hundredths of a second
  double lastSeen_ = -1.0;
  std::optional<ObsTypePlan> plan_;
  Sink main_;
  Sink second_{nullptr, true, {}, {}};
  bool holding_ = false;
  SignalCensus census_;
  std::vector<HeldItem> held_;
  int firstWeek_ = 0;
  double firstSeconds_ = 0.0;
  int epochsWritten_ = 0;
  std::function<void(int satellites)> epochListener_;
  int eventCounter_ = 1;
  std::array<bool, kGloSlots> gloWritten_{};
  std::map<int, int> leftOut_;
  int secondSignalsLeftOut_ = 0;
};

// One 16-character observation field: "%14.3f" and the LLI digit (or blanks), blank for 0,
// values beyond +-1e9 and non-finite values.
std::string ObsValueField(double value, int lli);

// The ANT # / TYPE record: the antenna number, then the antenna type as the IGS names it in
// 20 columns, the model in the first 16 and the radome in the last 4: the radome the type names
// after a blank ("LEIAR25.R3      NONE", "JAVGRANT_G5T NONE"), else the given one. A model
// longer than 16 columns stands as it is; no type leaves the field blank.
std::string AntennaTypeRecord(const std::string& number, const std::string& type,
                              const std::string& radome);
