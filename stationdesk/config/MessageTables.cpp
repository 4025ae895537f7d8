/*
 * Holds the fixed tables of messages and logs behind the message pages, with the trigger texts for
 * each row, and hands them out as spans. Row order matters, because the Finish functions match box
 * texts to rows by index, and the names are the keys under which a port map holds its entries.
 * RoverLogTable derives a second list from the rover logs, with one row for each name a log can be
 * stored under.
 */
#include "stationdesk/config/MessageTables.h"

#include <array>
#include <string>

namespace {

// The ontime values in these lists are ones ParseOntimeText accepts; an added "ontime 0.5" would
// be refused when the page is stored.
constexpr std::string_view kStation[] = {"OFF", "ontime 10"};
constexpr std::string_view kEphemerides[] = {"OFF", "ontime 30"};
constexpr std::string_view kObservables[] = {"OFF", "ontime 1"};
constexpr std::string_view kFileRate[] = {"OFF", "ontime 1", "ontime 0.2", "ontime 0.1",
                                          "ontime 30"};
// ONCHANGED and ONMARK suit the file page only: FinishBasePage refuses them as changed texts, so
// the base tables need lists without them.
constexpr std::string_view kFileEphemeris[] = {"OFF", "ontime 30", "ONCHANGED"};
constexpr std::string_view kFileMark[] = {"OFF", "ONMARK"};

// The last field repeats one of the row's own trigger texts. Taking "ontime 10" out of kStation
// would leave RTCM1005 naming a text its list no longer has.
constexpr MessageRow kRtcm3[] = {
    {"RTCM1005", 1161, "RTK Base Station ARP ", kStation, "ontime 10"},
    {"RTCM1006", 1162, "RTK Base Station ARP with Antenna Height", kStation, "OFF"},
    {"RTCM1007", 1163, "Extended Antenna Descriptor", kStation, "OFF"},
    {"RTCM1008", 1164, "Extended Antenna Reference Station Description", kStation, "OFF"},
    {"RTCM1033", 5012, "Receiver and antenna descriptors ", kStation, "ontime 10"},
    {"RTCM1230", 1165, "GLONASS L1 and L2 Code-Phase Biases Message", kStation, "ontime 10"},
    {"RTCM1019", 5010, "GPS Ephemerides", kEphemerides, "OFF"},
    {"RTCM1020", 1166, "GLONASS Ephemerides", kEphemerides, "OFF"},
    {"RTCM1042", 5013, "BDS Ephemerides", kEphemerides, "OFF"},
    {"RTCM1074", 1167, "MSM4, GPS Code, Phase and CNR Measurements", kObservables, "ontime 1"},
    {"RTCM1084", 1168, "MSM4, GLONASS Code, Phase and CNR Measurements", kObservables, "ontime 1"},
    {"RTCM1124", 5017, "MSM4, BeiDou Code, Phase and CNR Measurements", kObservables, "ontime 1"},
    {"RTCM1001", 5018, "RTCM1001", kObservables, "OFF"},
    {"RTCM1002", 1169, "RTCM1002", kObservables, "OFF"},
    {"RTCM1003", 1170, "RTCM1003", kObservables, "OFF"},
    {"RTCM1004", 1171, "RTCM1004", kObservables, "OFF"},
    {"RTCM1009", 1172, "RTCM1009", kObservables, "OFF"},
    {"RTCM1010", 1173, "RTCM1010", kObservables, "OFF"},
    {"RTCM1011", 5042, "RTCM1011", kObservables, "OFF"},
    {"RTCM1012", 5030, "RTCM1012", kObservables, "OFF"},
    {"RTCM1071", 5031, "RTCM1071", kObservables, "OFF"},
    {"RTCM1072", 5032, "RTCM1072", kObservables, "OFF"},
    {"RTCM1073", 5033, "RTCM1073", kObservables, "OFF"},
    {"RTCM1075", 5035, "RTCM1075", kObservables, "OFF"},
    {"RTCM1076", 5043, "RTCM1076", kObservables, "OFF"},
    {"RTCM1077", 5036, "RTCM1077", kObservables, "OFF"},
    {"RTCM1081", 5037, "RTCM1081", kObservables, "OFF"},
    {"RTCM1082", 5038, "RTCM1082", kObservables, "OFF"},
    {"RTCM1083", 5039, "RTCM1083", kObservables, "OFF"},
    {"RTCM1085", 5040, "RTCM1085", kObservables, "OFF"},
    {"RTCM1086", 5041, "RTCM1086", kObservables, "OFF"},
    {"RTCM1087", 5044, "RTCM1087", kObservables, "OFF"},
    {"RTCM1121", 5045, "RTCM1121", kObservables, "OFF"},
    {"RTCM1122", 5046, "RTCM1122", kObservables, "OFF"},
    {"RTCM1123", 5047, "RTCM1123", kObservables, "OFF"},
    {"RTCM1125", 5048, "RTCM1125", kObservables, "OFF"},
    {"RTCM1126", 5049, "RTCM1126", kObservables, "OFF"},
    {"RTCM1127", 5050, "RTCM1127", kObservables, "OFF"},
};

// RTCM3 is message type 3 of the RTCM 2 format here, not the RTCM 3 family of the table above.
constexpr MessageRow kRtcm2[] = {
    {"RTCM22", 1177, "Extended Base Station", kObservables, "OFF"},
    {"RTCM3", 1178, "GPS Reference Station Parameter", kObservables, "OFF"},
    {"RTCM1819", 1179, "Uncorrected Raw Measurement", kObservables, "ontime 1"},
};

constexpr MessageRow kCmr[] = {
    {"CMRREF", 1180, "Base station position information", kStation, "ontime 10"},
    {"CMRDESC", 1181, "Base station description information", kStation, "OFF"},
    {"CMROBS", 5015, "Base station satellite observation information", kObservables, "ontime 1"},
    {"CMRPLUS", 5016, "Base station position information (low rate) ", kObservables, "OFF"},
};

// The names carry the B suffix and, except for THISANTENNAB, equal names that RoverLogTable
// builds, such as RANGE plus B. This page and the rover's FILE page therefore address the same
// entries when given the same map.
constexpr MessageRow kFileLogs[] = {
    {"RANGECMPB", 1184, "RANGECMP(B)", kFileRate, ""},
    {"RANGEB", 5023, "RANGE(B)", kFileRate, ""},
    {"GPSEPHEMB", 1186, "GPSEPHEM(B)", kFileEphemeris, ""},
    {"GLOEPHEMERISB", 1187, "GLOEPHEMERIS(B)", kFileEphemeris, ""},
    {"BDSEPHEMERISB", 1188, "BDSEPHEMERIS(B)", kFileEphemeris, ""},
    {"BESTPOSB", 1189, "BESTPOS(B)", kFileRate, ""},
    {"BESTXYZB", 1190, "BESTXYZ(B)", kFileRate, ""},
    {"BESTVELB", 1191, "BESTVEL(B)", kFileRate, ""},
    {"THISANTENNAB", 1192, "THISANTENNA(B)", kFileRate, ""},
    {"MARKTIMEB", 1193, "MARKTIME(B)", kFileMark, ""},
};

// Shared by logs with different limits: JudgeRoverText takes 0.2, 0.1 and 0.05 s for GPGGA but
// refuses them for RANGE, RANGECMP, SATVIS and TRACKSTAT in their bare and A forms.
constexpr std::string_view kNmea[] = {"OFF", "ontime 1", "ontime 0.2", "ontime 0.1", "ontime 0.05"};
// The spelling "OnChanged" is harmless because triggers are matched without case; the rover save
// stores it as "onchanged".
constexpr std::string_view kEphemeris[] = {"OFF", "OnChanged", "ontime 10", "ontime 30"};
constexpr std::string_view kMark[] = {"OFF", "ONMARK"};

// A 0 in the third field means no format box and a single row in RoverLogTable. The first eleven
// logs are of that sort and the other fifteen get three rows each, 56 in all. Rover pages follow
// this order, so moving a row moves its boxes.
constexpr RoverLog kRoverLogs[] = {
    {"GPGGA", 1200, 0, kNmea, "Global Positioning System Fix Data"},
    {"GPGSV", 5006, 0, kNmea, "GPS Satellites in view"},
    {"GPVTG", 5007, 0, kNmea, "Actual track made good and speed over ground "},
    {"GPZDA", 5008, 0, kNmea, "GPZDA"},
    {"GPGRS", 5011, 0, kNmea, "GPGRS"},
    {"GPRMC", 5014, 0, kNmea, "GPRMC"},
    {"GPHDT", 5009, 0, kNmea, "GPHDT"},
    {"GPGSA", 5012, 0, kNmea, "GPGSA"},
    {"GPNTR", 5017, 0, kNmea, "GPNTR"},
    {"GPGLL", 5010, 0, kNmea, "GPGLL"},
    {"GPGST", 5013, 0, kNmea, "GPGST"},
    {"GPSEPHEM", 5019, 5015, kEphemeris, "GPS"},
    {"GLOEPHEMERIS", 5020, 5016, kEphemeris, "GLO"},
    {"BDSEPHEMERIS", 5021, 5018, kEphemeris, "BDS"},
    {"RANGE", 5022, 5023, kNmea, "RANGE"},
    {"BESTPOS", 5024, 5025, kNmea, "BESTPOS"},
    {"BESTVEL", 5028, 5029, kNmea, "BESTVEL"},
    {"BESTXYZ", 5026, 5027, kNmea, "BESTXYZ"},
    {"RANGECMP", 5030, 5031, kNmea, "RANGECMP"},
    {"PSRDOP", 5032, 5033, kNmea, "PSRDOP"},
    {"PSRXYZ", 5034, 5035, kNmea, "PSRXYZ"},
    {"HEADING", 5036, 5037, kNmea, "HEADING"},
    {"SATVIS", 5040, 5041, kNmea, "SATVIS"},
    {"TRACKSTAT", 5042, 5043, kNmea, "TRACKSTAT"},
    {"MARKTIME", 1202, 5044, kMark, "MARKTIME"},
    {"MARKPOS", 1194, 5045, kMark, "MARKPOS"},
};

}  // namespace

// The spans refer to constant arrays with static storage, so callers may keep them for the whole
// run.
std::span<const MessageRow> Rtcm3Messages() {
  return kRtcm3;
}
std::span<const MessageRow> Rtcm2Messages() {
  return kRtcm2;
}
std::span<const MessageRow> CmrMessages() {
  return kCmr;
}
std::span<const MessageRow> FileLogMessages() {
  return kFileLogs;
}
// Must span the array that RoverLogTable points into: the page logic subtracts data() from a row's
// log pointer to get the log's index.
std::span<const RoverLog> RoverLogs() {
  return kRoverLogs;
}

const std::vector<RoverLogRow>& RoverLogTable() {
  // Built on the first call and shared afterwards; a function-local static is initialised once
  // even when several threads arrive together.
  static const std::vector<RoverLogRow> rows = [] {
    static constexpr std::array<const char*, 3> kSuffixes = {"", "A", "B"};
    std::vector<RoverLogRow> table;
    // Taken by reference because each row keeps the address of its log; the address of a loop copy
    // would dangle.
    for (const RoverLog& log : kRoverLogs) {
      if (log.formatBox == 0) {
        table.push_back({std::string(log.name), &log, 0});
        continue;
      }
      // The form is both the suffix index and the value compared with the format box: RANGE gives
      // RANGE with 0, RANGEA with 1 and RANGEB with 2. The bare name has to come first, since
      // FillRoverPage sets the defaults there and would otherwise overwrite what an A or B entry
      // had shown.
      for (int form = 0; form < 3; ++form)
        table.push_back({std::string(log.name) + kSuffixes[static_cast<size_t>(form)], &log, form});
    }
    return table;
  }();
  return rows;
}
