#pragma once
// NMEA sentences into the solution record and the satellite tables.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "stationdesk/core/SatelliteTables.h"

struct LogArrivalFlags;

enum NmeaSentenceKind : int {
  NmeaGgaRejected = -2,  // a GGA sentence without a time of day: nothing taken
  NmeaVtgRejected = -1,
  NmeaOther = 0,
  NmeaRmc = 1,
  NmeaGga = 2,
  NmeaVtg = 3,
};

// Bits of the ParseNmeaGsv result.
enum GsvResult : int {
  GsvCompletedGps = 1,
  GsvCompletedGlonass = 2,
  GsvCompletedBeidou = 4,
  GsvNotGsv = 8,
  GsvCompletedGalileo = 16,
  GsvCompletedQzss = 32,
};

// A sentence's fields, the talker and type first; cut once, every parser reads views into them.
using NmeaFields = std::vector<std::string_view>;
// The fields from field 1 on.
using NmeaFieldsFrom1 = std::span<const std::string_view>;

// The sentence cut at its commas and, after the last comma, at its '*' (at most 24 fields).
NmeaFields SplitNmeaFields(std::string_view sentence);

// 1 RMC, 2 GGA, 3 VTG, 0 any other sentence, -1 a VTG that fails its unit check.
int ParseNmeaPosition(NmeaSolution& solution, std::string_view sentence, LogArrivalFlags* flags);
int ParseNmeaPosition(NmeaSolution& solution, const NmeaFields& fields, LogArrivalFlags* flags);
int ParseNmeaRmc(NmeaFieldsFrom1 fields, NmeaSolution& solution);
int ParseNmeaGga(NmeaFieldsFrom1 fields, NmeaSolution& solution);
int ParseNmeaVtg(NmeaFieldsFrom1 fields, NmeaSolution& solution);

// One GSV sentence into its system's table (a GsvResult set). nowMs: the time of the sentence.
int ParseNmeaGsv(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                 int64_t nowMs);
int ParseNmeaGsv(SatelliteTables& tables, const NmeaFields& fields, LogArrivalFlags* flags,
                 int64_t nowMs);
// The GSV handling of one sentence that is neither GGA nor VTG: clears the tables of systems
// without a group in progress, parses, and after a GPS group moves its QZSS satellites into the
// QZSS table.
int HandleGsvSentence(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                      int64_t nowMs);
int HandleGsvSentence(SatelliteTables& tables, const NmeaFields& fields, LogArrivalFlags* flags,
                      int64_t nowMs);
// After a completed GPS group: its QZSS satellites move into the QZSS table (GsvCompletedQzss
// when there were any; they join a QZSS table completed by its own talker in the same step).
int BuildQzssTable(SatelliteTables& tables, bool qzssCompletedToo = false);
// A sentence that is no GSV ends every epoch of signal groups: their tables are complete (a
// GsvResult set of the systems completed).
int CloseGsvEpochs(SatelliteTables& tables);

// The talker's adjustment of a satellite number into a SatelliteNumber.
int AdjustSatelliteNumber(std::string_view talkerField, int number);
