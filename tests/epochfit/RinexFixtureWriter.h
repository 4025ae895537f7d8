/*
 * Builds RINEX text in memory, for versions 2 and 3, that a test joins into one file: a header
 * first, then epochs and events in time order. HeaderLine and ObsLine lay out the fixed columns
 * that the larger functions rely on, and the event writers of both versions share
 * ManualEventRecord. The functions keep no state and do not check their arguments against the
 * header, so the caller must keep type counts, line counts and satellites in step.
 */
#pragma once
// A small RINEX observation writer for the tests, written from the file layout: headers, epochs
// with observation records, event epochs with their "Manual Event" record and other events.

#include <string>
#include <vector>

#include "platform/TextFormat.h"

namespace fixture {

// The year is given in full; the version 2 writers print just its last two digits, so 2017 becomes
// 17.
struct Epoch {
  int year, month, day, hour, minute;
  double seconds;
};

inline std::string HeaderLine(const std::string& content, const std::string& label) {
  std::string line = content;
  // Content fills columns 1 to 60 and the label 61 to 80. resize also cuts, so longer content
  // loses its end rather than moving the label.
  line.resize(60, ' ');
  std::string tail = label;
  tail.resize(20, ' ');
  return line + tail + "\n";
}

using platform::Format;

// Version 2 header listing typeCount observation types (9 to a line).
inline std::string V2Header(int typeCount, const std::string& extra = "") {
  // Eighteen codes are listed, and a larger typeCount starts again from the first.
  static const char* kTypes[] = {"C1", "L1", "D1", "S1", "P2", "L2", "D2", "S2", "C7",
                                 "L7", "D7", "S7", "C5", "L5", "D5", "S5", "C6", "L6"};
  std::string header =
      HeaderLine("     2.10           OBSERVATION DATA    M (MIXED)", "RINEX VERSION / TYPE");
  header += HeaderLine("Fixture", "MARKER NAME");
  header += HeaderLine("  -2148744.3960  4426641.2160  4044655.8560", "APPROX POSITION XYZ");
  header += HeaderLine("     1.000", "INTERVAL");
  for (int first = 0; first < typeCount; first += 9) {
    // Only the first line carries the count; continuation lines leave those six columns blank.
    // With 12 types the first line lists nine and the second three.
    std::string line = first == 0 ? Format("%6d", typeCount) : std::string(6, ' ');
    for (int i = first; i < typeCount && i < first + 9; ++i) {
      line += Format("    %s", kTypes[i % 18]);
    }
    header += HeaderLine(line, "# / TYPES OF OBSERV");
  }
  // extra goes in as it is, so it must consist of whole header lines with their line ends.
  header += extra;
  header += HeaderLine("", "END OF HEADER");
  return header;
}

// One observation line of fields values of 16 characters.
inline std::string ObsLine(int fields, double base) {
  std::string line;
  for (int i = 0; i < fields; ++i) {
    // A value takes 14 columns, and the two after it hold a blank loss-of-lock flag and signal
    // strength 7.
    line += Format("%14.3f%2s", base + i * 1000.123, " 7");
  }
  return line + "\n";
}

// satellites: ids such as "G01"; linesPerSatellite: how many record lines follow for each.
inline std::string V2ObsEpoch(const Epoch& t, const std::vector<std::string>& satellites,
                              const std::vector<int>& linesPerSatellite, int flag = 0) {
  std::string text = Format(" %02d %02d %02d %02d %02d%11.7f  %d%3d", t.year % 100, t.month, t.day,
                            t.hour, t.minute, t.seconds, flag, static_cast<int>(satellites.size()));
  for (size_t i = 0; i < satellites.size(); ++i) {
    if (i > 0 && i % 12 == 0) {
      // After twelve satellites the list goes on in a new line. The date, flag and count take 15 +
      // 11 + 3 + 3 = 32 columns, so 32 blanks put the ids under those above.
      text += "\n" + std::string(32, ' ');
    }
    text += satellites[i];
  }
  text += "\n";
  for (size_t i = 0; i < satellites.size(); ++i) {
    // linesPerSatellite needs an entry for each satellite. At five fields to a line, a header with
    // 8 types calls for 2.
    for (int l = 0; l < linesPerSatellite[i]; ++l) {
      text += ObsLine(5, 20000000.0 + 1000.0 * static_cast<double>(i));
    }
  }
  return text;
}

inline std::string ManualEventRecord(int markNumber) {
  // 12 + 3 + 45 columns put the label at column 61, as in a header line.
  return Format("%12s # %-45d%-20s\n", "Manual Event", markNumber, "COMMENT");
}

inline std::string V2EventEpoch(const Epoch& t, int markNumber) {
  // Flag 5 marks an external event, and the count of 1 announces the single record that follows.
  return Format(" %02d %02d %02d %02d %02d%11.7f  %d%3d\n", t.year % 100, t.month, t.day, t.hour,
                t.minute, t.seconds, 5, 1) +
         ManualEventRecord(markNumber);
}

// A special event (flags 2 to 4) without a date, followed by its records.
inline std::string V2SpecialEvent(int flag, const std::vector<std::string>& records) {
  // The 28 blanks stand in for the date and time, so the flag stays in column 29.
  std::string text =
      std::string(28, ' ') + Format("%d%3d\n", flag, static_cast<int>(records.size()));
  for (const std::string& record : records) {
    text += record;
  }
  return text;
}

inline std::string V3Header() {
  std::string header =
      HeaderLine("     3.02           OBSERVATION DATA    M (MIXED)", "RINEX VERSION / TYPE");
  header += HeaderLine("Fixture", "MARKER NAME");
  header +=
      HeaderLine("G   12 C1C L1C D1C S1C C2W L2W D2W S2W C5Q L5Q D5Q S5Q", "SYS / # / OBS TYPES");
  header += HeaderLine("R    8 C1C L1C D1C S1C C2C L2C D2C S2C", "SYS / # / OBS TYPES");
  header += HeaderLine("     1.000", "INTERVAL");
  header += HeaderLine("", "END OF HEADER");
  return header;
}

// fieldsPerSatellite observation fields on each satellite line (20 fields make a 323-character
// line).
inline std::string V3ObsEpoch(const Epoch& t, const std::vector<std::string>& satellites,
                              int fieldsPerSatellite, int flag = 0) {
  // Version 3 starts an epoch with '>' and a four-digit year, and the satellite ids move from this
  // line to the observation lines.
  std::string text =
      Format("> %04d %02d %02d %02d %02d%11.7f  %d%3d%21s\n", t.year, t.month, t.day, t.hour,
             t.minute, t.seconds, flag, static_cast<int>(satellites.size()), "");
  for (size_t i = 0; i < satellites.size(); ++i) {
    std::string line = ObsLine(fieldsPerSatellite, 21000000.0 + static_cast<double>(i));
    // The id takes three columns before the fields, so 20 fields give 3 + 20 * 16 = 323
    // characters.
    text += satellites[i] + line;
  }
  return text;
}

inline std::string V3EventEpoch(const Epoch& t, int markNumber) {
  return Format("> %04d %02d %02d %02d %02d%11.7f  %d%3d%21s\n", t.year, t.month, t.day, t.hour,
                t.minute, t.seconds, 5, 1, "") +
         ManualEventRecord(markNumber);
}

}  // namespace fixture
