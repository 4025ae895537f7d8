#pragma once
// Which observation types an observation file declares, taken from the signals the recording
// holds: every value is written under the code of the signal it came from, and a value whose
// signal the header does not declare is left out rather than put under another signal's code.
// A version 2 file declares only what a RINEX 2 version defines: no BDS, no QZSS, no GLONASS
// band 3.

#include "obsmill/ObsTypes.h"
#include "obsmill/RinexOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Which entries of a record a file takes: the main file all of them except the second
// antenna's slot, the second-antenna file only that slot.
enum class EntryFilter { kAll, kWithoutSlot2, kOnlySlot2 };

// The signals seen per system while the header waits to be written.
class SignalCensus {
 public:
  void Note(const SatObservation& record, int systemBit, EntryFilter filter);
  uint64_t CodesOf(int systemBit) const;

 private:
  std::array<uint64_t, 5> codes_{};
};

class ObsTypePlan {
 public:
  ObsTypePlan(const RinexOptions& options, const SignalCensus& census);

  // Header lines for the observation types (80 columns each, no line end).
  const std::vector<std::string>& HeaderLines() const { return headerLines_; }
  bool Declares(int systemBit) const;
  // Letters of the declared systems, in header order.
  std::string SystemLetters() const;
  // Whether the record holds a value the file declares.
  bool HasDeclaredData(const SatObservation& record, int systemBit, EntryFilter filter) const;
  // Version 2 keeps one signal per band: whether a second signal of a band in the record has
  // a phase, Doppler or strength (or a pseudorange of a class already filled) the file leaves
  // out.
  bool LeavesOutASecondSignal(const SatObservation& record, int systemBit,
                              EntryFilter filter) const;
  // The record's observation fields, 16 characters each; version 2 breaks the line after
  // every fifth field and after the last.
  void AppendFields(std::string& out, const SatObservation& record, int systemBit,
                    EntryFilter filter) const;
  // The RINEX 3 codes a system's line declares, in order.
  const std::vector<int>& CodesOf(int systemBit) const;
  // The version the file is labelled: a version 2 file is 2.10 while it holds only what 2.10
  // defines, else 2.11 (L2C, band 5, Galileo and its bands).
  double Version() const { return version_; }

 private:
  // Version 2 type: kind C, P (pseudoranges by code class), L, D or S, and the band digit.
  struct Version2Type {
    char kind;
    char band;
  };

  void BuildVersion3(const RinexOptions& options, const SignalCensus& census);
  void BuildVersion2(const RinexOptions& options, const SignalCensus& census);
  // By column of a system's codes: the entry that gives the code its values (the first one
  // with data), -1 for none.
  using CodeEntries = std::array<int8_t, kObsCodeLimit>;
  CodeEntries EntriesOfCodes(const SatObservation& record, int index, EntryFilter filter) const;
  int EntryForType(const SatObservation& record, int systemBit, Version2Type type,
                   EntryFilter filter) const;

  bool version3_ = true;
  double version_ = 3.02;
  std::array<bool, 5> declared_{};
  std::array<std::vector<int>, 5> codes_{};
  // Each declared code's column in its system's line, -1 for the others.
  std::array<std::array<int8_t, kObsCodeLimit>, 5> columns_{};
  std::vector<Version2Type> version2Types_;
  std::vector<std::string> headerLines_;
};

// Whether a RINEX 2 file can hold a system's observations at all.
bool Version2DefinesSystem(int systemBit);

// A value of slot s of a record counts only when its entry holds data.
bool EntryHasData(const SatObservation& record, int entry);

// One 16-character observation field: "%14.3f" and the LLI digit (or blanks), blank for 0,
// values beyond +-1e9 and non-finite values.
void AppendObsValue(std::string& out, double value, int lli);

// The same field written at into, which has room for kWidestObsField characters; returns its
// length: 16, or 17 for a value that rounds to -1000000000.000, as printf's field grows.
inline constexpr size_t kWidestObsField = 17;
size_t PutObsValue(char* into, double value, int lli);
