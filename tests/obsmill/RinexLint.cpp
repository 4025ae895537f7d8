/*
 * Checks the text of RINEX files against fixed-column rules and collects the problems as text
 * rather than stopping at the first. The observation check walks the lines with one index: it
 * gathers the header, learns the version and the declared number of types from it, runs the header
 * checks for that version, then steps through the epochs with those counts. The column and
 * navigation checks build on the header label check. Because the declared counts decide how many
 * lines and fields belong to an epoch, a wrong header also brings follow-on problems in the body.
 */
#include "tests/obsmill/RinexLint.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Strips blanks only, so a tab or a carriage return stays and makes a label differ from the
// expected one.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// A line of 60 characters or fewer has an empty label. Code that has matched a non-empty label may
// therefore read the first 61 characters of the line without a length check.
std::string Label(const std::string& line) {
  return line.size() > 60 ? Trim(line.substr(60)) : std::string();
}

// Blanks, an optional minus, digits, a point and exactly three decimals.
bool IsFixed3(const std::string& text) {
  // At least one digit must stand before the point: '  -0.500' passes, '-.500' and '12.34' do not.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits || i >= text.size() || text[i] != '.') return false;
  ++i;
  if (text.size() - i != 3) return false;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool FieldOk(const std::string& field) {
  // An all-blank field is a missing observation. Otherwise the 14 characters of value are followed
  // by the loss-of-lock digit or a blank, and the last column, where RINEX puts the signal
  // strength, must be blank.
  if (field.find_first_not_of(' ') == std::string::npos) return true;
  return IsFixed3(field.substr(0, 14)) && (field[14] == ' ' || std::isdigit(field[14])) &&
         field[15] == ' ';
}

void CheckFields(const std::string& data, size_t count, const std::string& where,
                 LintReport& report) {
  // Trailing blanks may be missing, so the line is padded before it is cut up: with 3 types and 30
  // characters it grows to 48, and the third field reads as absent. A longer line is reported once
  // and its fields are not examined.
  std::string padded = data;
  if (padded.size() > count * 16) {
    report.problems.push_back(where + ": more fields than declared");
    return;
  }
  padded.resize(count * 16, ' ');
  for (size_t i = 0; i < count; ++i) {
    if (!FieldOk(padded.substr(i * 16, 16)))
      report.problems.push_back(where + ": bad field '" + padded.substr(i * 16, 16) + "'");
  }
}

// An event epoch: its count lines must all be comments; i moves past them.
void CheckEventComments(const std::vector<std::string>& lines, size_t& i, int count,
                        const std::string& where, LintReport& report) {
  // The caller has already moved i past the event line. Both loop conditions are needed: count
  // keeps the next epoch out, the size keeps a too-large count inside the file.
  ++report.events;
  for (int k = 0; k < count && i < lines.size(); ++k, ++i) {
    if (Label(lines[i]) != "COMMENT") report.problems.push_back(where + ": event without comment");
  }
}

bool Digits(const std::string& text, size_t from, size_t count) {
  if (text.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// GLONASS COD/PHS/BIS: four times 1X,A3,1X,F8.3 for C1C, C1P, C2C and C2P, a value blank
// when unknown.
void CheckCodePhaseBiases(const std::string& line, LintReport& report) {
  // The order is fixed: field i starts at index 13 * i, so C2C is looked for at 26.
  static const char* const kSignals[] = {"C1C", "C1P", "C2C", "C2P"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string field = line.substr(13 * i, 13);
    const std::string value = field.substr(5, 8);
    // With the point at index 4 of 8 characters, three places remain for decimals: '   0.000'
    // passes, '    0.00' has its point one later and is refused.
    bool number = value.size() == 8 && value[4] == '.' &&
                  value.find_first_not_of(" -0123456789.") == std::string::npos;
    if (field.substr(0, 5) != std::string(" ") + kSignals[i] + " " ||
        (value != std::string(8, ' ') && !number))
      report.problems.push_back("GLONASS COD/PHS/BIS field " + std::to_string(i + 1) +
                                " is not ' " + kSignals[i] + " F8.3': '" + field + "'");
  }
  if (line.substr(52, 8) != std::string(8, ' '))
    report.problems.push_back("GLONASS COD/PHS/BIS has text in columns 53-60");
}

// What RINEX 3.02 asks of a header beyond the labels: the program date as "yyyymmdd hhmmss
// zone", a phase-shift line for every system, the GLONASS slot list and code-phase biases when
// GLONASS is there, and as many types listed per system as its count says.
void CheckVersion3Header(const std::vector<std::string>& header, const std::map<char, int>& types,
                         LintReport& report) {
  std::set<char> phaseShift;
  std::map<char, int> listed;
  char system = ' ';
  bool slots = false, biases = false;
  int slotCount = -1, slotEntries = 0;
  std::set<std::string> slotList;
  for (const std::string& line : header) {
    const std::string label = Label(line);
    if (label == "PGM / RUN BY / DATE") {
      // For example '20221213 010922 UTC ': eight digits, a blank at index 8, six digits from 9, a
      // blank at 15 and a zone that starts with a capital at 16.
      const std::string date = line.substr(40, 20);
      if (!Digits(date, 0, 8) || date[8] != ' ' || !Digits(date, 9, 6) || date[15] != ' ' ||
          !std::isupper(static_cast<unsigned char>(date[16]))) {
        report.problems.push_back("PGM / RUN BY / DATE not 'yyyymmdd hhmmss zone': '" + date + "'");
      }
    }
    if (label == "SYS / PHASE SHIFT") phaseShift.insert(line[0]);
    if (label == "SYS / # / OBS TYPES") {
      if (line[0] != ' ') system = line[0];
      // Types stand at 7, 11, up to 55, thirteen to a line. A type counts only with a blank before
      // it, so a list shifted by one column comes out short of its declared count.
      for (size_t at = 7; at + 3 <= 58 + 1 && at < 60; at += 4) {
        if (line[at - 1] == ' ' && line[at] != ' ') ++listed[system];
      }
    }
    if (label == "GLONASS SLOT / FRQ #") {
      slots = true;
      if (line.substr(0, 3) != "   ") slotCount = std::atoi(line.substr(0, 3).c_str());
      for (size_t at = 4; at + 6 <= 60; at += 7) {
        // Up to eight entries fit, at 4, 11, up to 53. They are counted apart from the set, so a
        // slot listed twice counts twice against the declared number.
        if (line[at] != 'R') continue;
        ++slotEntries;
        slotList.insert(line.substr(at, 3));
      }
    }
    if (label == "GLONASS COD/PHS/BIS") {
      biases = true;
      CheckCodePhaseBiases(line, report);
    }
    // The antenna type (IGS name with its radome) ends at column 40; 41-60 are blank.
    if (label == "ANT # / TYPE" && line.substr(40, 20) != std::string(20, ' '))
      report.problems.push_back("ANT # / TYPE has text in columns 41-60: '" + line + "'");
  }
  for (const auto& [letter, count] : types) {
    if (!phaseShift.count(letter))
      report.problems.push_back(std::string("no SYS / PHASE SHIFT for ") + letter);
    if (listed[letter] != count) {
      report.problems.push_back(std::string("SYS / # / OBS TYPES of ") + letter + " lists " +
                                std::to_string(listed[letter]) + " of " + std::to_string(count));
    }
  }
  if (types.count('R')) {
    if (!slots) report.problems.push_back("GLONASS without GLONASS SLOT / FRQ #");
    // slotCount starts at -1, so a slot section without a number line cannot match its entries,
    // even when it has none.
    if (slots && slotCount != slotEntries)
      report.problems.push_back("GLONASS SLOT / FRQ # count differs from its list");
    if (!biases) report.problems.push_back("GLONASS without GLONASS COD/PHS/BIS");
  }
  report.glonassSlots = slotList;
}

// What each RINEX 2 version defines: the satellite systems of the epoch lines and the
// observation types. 2.11 adds Galileo, L2C (C2) and the bands 5, 6, 7 and 8.
struct Version2Table {
  double version;
  const char* systems;
  std::set<std::string> types;
};

// The pointer refers to a static table and stays valid. Null means a version other than 2.10 and
// 2.11, and callers must test for it.
const Version2Table* Version2TableOf(double version) {
  static const Version2Table kTables[] = {
      {2.10, "GRST", {"L1", "L2", "C1", "P1", "P2", "D1", "D2", "T1", "T2", "S1", "S2"}},
      {2.11, "GRSTE", {"L1", "L2", "C1", "P1", "P2", "D1", "D2", "T1", "T2", "S1",
                       "S2", "C2", "C5", "L5", "D5", "S5", "C6", "L6", "D6", "S6",
                       "C7", "L7", "D7", "S7", "C8", "L8", "D8", "S8"}},
  };
  for (const Version2Table& table : kTables) {
    if (std::fabs(table.version - version) < 1e-6) return &table;
  }
  return nullptr;
}

void CheckVersion2Types(const std::vector<std::string>& header, double version,
                        LintReport& report) {
  const Version2Table* table = Version2TableOf(version);
  if (!table) {
    report.problems.push_back("RINEX version " + std::to_string(version) + " is not 2.10 or 2.11");
    return;
  }
  for (const std::string& line : header) {
    if (Label(line) != "# / TYPES OF OBSERV") continue;
    // Nine types fit on a line, their two letters at 10, 16, up to 58. An empty place is skipped,
    // as at the end of a list.
    for (size_t at = 10; at + 2 <= 60; at += 6) {
      const std::string type = Trim(line.substr(at - 2, 4));
      if (!type.empty() && !table->types.count(type))
        report.problems.push_back("type " + type + " is not defined by RINEX " +
                                  std::to_string(version).substr(0, 4));
    }
  }
}

}  // namespace

std::vector<std::string> LintNavigationFile(const std::string& text) {
  std::vector<std::string> problems = LintHeaderLabels(text);
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty() || Label(lines[0]) != "RINEX VERSION / TYPE") {
    problems.push_back("no RINEX VERSION / TYPE first");
    return problems;
  }
  const std::string& line = lines[0];
  const double version = std::atof(line.substr(0, 9).c_str());
  const char type = line.size() > 20 ? line[20] : ' ';
  const char system = line.size() > 40 ? line[40] : ' ';
  if (version > 3.0) {
    if (type != 'N') problems.push_back(std::string("file type '") + type + "' in column 21");
    // strchr also finds the terminating zero of its list, so without the second test a zero
    // character would pass as a system.
    if (!std::strchr("GRECJSM", system) || system == 0)
      problems.push_back(std::string("satellite system '") + system + "' in column 41");
  } else if (type != 'N' && type != 'G') {
    problems.push_back(std::string("RINEX 2 has no navigation file type '") + type + "'");
  }
  return problems;
}

// Only the newline is removed, and a final one gives no extra empty line. A carriage return stays
// and counts towards the length, so an 80-column line becomes 81.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> LintHeaderLabels(const std::string& text) {
  std::vector<std::string> problems;
  for (const std::string& line : SplitLines(text)) {
    if (line.size() > 80) problems.push_back("line longer than 80: " + line);
    if (line.size() < 61 || Label(line).empty()) problems.push_back("no label: " + line);
    if (Label(line) == "END OF HEADER") break;
  }
  return problems;
}

std::vector<std::string> LintColumns(const std::string& text) {
  std::vector<std::string> problems = LintHeaderLabels(text);
  const std::vector<std::string> lines = SplitLines(text);
  const bool v3Observation = !lines.empty() && lines[0].size() > 20 && lines[0][20] == 'O' &&
                             std::atof(lines[0].substr(0, 9).c_str()) >= 3.0;
  size_t i = 0;
  while (i < lines.size() && Label(lines[i]) != "END OF HEADER") ++i;
  // i stands on END OF HEADER, or past the last line when there is none, and then no body line is
  // examined.
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool record = v3Observation && !line.empty() && line[0] != '>';
    if (!record && line.size() > 80) problems.push_back("body line longer than 80: " + line);
  }
  return problems;
}

LintReport LintObservationFile(const std::string& text) {
  static const std::set<std::string> kLabels = {"RINEX VERSION / TYPE",
                                                "PGM / RUN BY / DATE",
                                                "MARKER NAME",
                                                "MARKER NUMBER",
                                                "OBSERVER / AGENCY",
                                                "REC # / TYPE / VERS",
                                                "ANT # / TYPE",
                                                "APPROX POSITION XYZ",
                                                "ANTENNA: DELTA H/E/N",
                                                "INTERVAL",
                                                "SYS / # / OBS TYPES",
                                                "WAVELENGTH FACT L1/2",
                                                "# / TYPES OF OBSERV",
                                                "TIME OF FIRST OBS",
                                                "TIME OF LAST OBS",
                                                "END OF HEADER",
                                                "COMMENT",
                                                "SYS / PHASE SHIFT",
                                                "GLONASS SLOT / FRQ #",
                                                "GLONASS COD/PHS/BIS"};
  LintReport report;
  const std::vector<std::string> lines = SplitLines(text);
  size_t i = 0;
  std::map<char, int> typesV3;
  int typesV2 = 0;
  bool ended = false;
  std::vector<std::string> header;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() != 80) report.problems.push_back("header line not 80 columns: '" + line + "'");
    const std::string label = Label(line);
    header.push_back(line);
    if (!kLabels.count(label)) report.problems.push_back("unknown label: '" + line + "'");
    if (label == "RINEX VERSION / TYPE") report.version = std::atof(line.substr(0, 9).c_str());
    // A blank first column marks a continuation line, which must not overwrite the count from the
    // system's first line.
    if (label == "SYS / # / OBS TYPES" && line[0] != ' ')
      typesV3[line[0]] = std::atoi(line.substr(1, 5).c_str());
    if (label == "# / TYPES OF OBSERV" && line.substr(0, 6) != "      ")
      typesV2 = std::atoi(line.substr(0, 6).c_str());
    if (label == "END OF HEADER") {
      ended = true;
      ++i;
      break;
    }
  }
  if (!ended) report.problems.push_back("no END OF HEADER");
  const bool v3 = report.version > 3.0;
  if (v3) CheckVersion3Header(header, typesV3, report);
  if (!v3) CheckVersion2Types(header, report.version, report);
  const Version2Table* table2 = v3 ? nullptr : Version2TableOf(report.version);
  std::string lastTime;
  while (i < lines.size()) {
    const std::string line = lines[i];
    const std::string where = "line " + std::to_string(i + 1);
    if (v3) {
      if (line.size() < 35 || line[0] != '>') {
        report.problems.push_back(where + ": not an epoch line: '" + line + "'");
        ++i;
        continue;
      }
      // count is the number of satellite lines that follow, or of comment lines after flag 5.
      const int flag = line[31] - '0';
      const int count = std::atoi(line.substr(32, 3).c_str());
      ++i;
      if (flag == 5) {
        CheckEventComments(lines, i, count, where, report);
        continue;
      }
      if (flag != 0) report.problems.push_back(where + ": flag " + std::to_string(flag));
      // The time is compared as text, which works because its parts run from year to seconds in
      // fixed columns. In version 2 a blank before a single digit also sorts below the digits.
      const std::string time = line.substr(2, 27);
      if (!lastTime.empty() && time <= lastTime)
        report.problems.push_back(where + ": epoch not after the previous");
      lastTime = time;
      ++report.epochs;
      for (int k = 0; k < count; ++k, ++i) {
        if (i >= lines.size()) {
          report.problems.push_back(where + ": file ends inside an epoch");
          break;
        }
        const std::string& sat = lines[i];
        // count() is asked first so that typesV3[...] below cannot add an undeclared system.
        // continue still steps k and i, so the line is used up as one of the epoch.
        if (sat.size() < 3 || !typesV3.count(sat[0])) {
          report.problems.push_back("line " + std::to_string(i + 1) + ": undeclared system: '" +
                                    sat + "'");
          continue;
        }
        CheckFields(sat.substr(3), static_cast<size_t>(typesV3[sat[0]]),
                    "line " + std::to_string(i + 1), report);
        if (sat[0] == 'R' && !report.glonassSlots.count(sat.substr(0, 3)))
          report.problems.push_back(sat.substr(0, 3) + " not in GLONASS SLOT / FRQ #");
      }
    } else {
      if (line.size() < 32 || line[0] != ' ' || line[28] < '0' || line[28] > '9') {
        report.problems.push_back(where + ": not an epoch line: '" + line + "'");
        ++i;
        continue;
      }
      const int flag = line[28] - '0';
      const int count = std::atoi(line.substr(29, 3).c_str());
      ++i;
      if (flag == 5) {
        CheckEventComments(lines, i, count, where, report);
        continue;
      }
      const std::string time = line.substr(1, 25);
      if (!lastTime.empty() && time <= lastTime)
        report.problems.push_back(where + ": epoch not after the previous");
      lastTime = time;
      ++report.epochs;
      // Twelve satellites fit on a line: 12 need one line, 13 need two. The epoch line is the
      // first, so the loop starts at 1.
      const int idLines = (count + 11) / 12;
      std::string ids = line.substr(32);
      for (int k = 1; k < idLines; ++k, ++i) {
        // compare() also fails for a line shorter than 32 columns, so substr(32) below has a valid
        // start.
        if (i >= lines.size() || lines[i].compare(0, 32, std::string(32, ' ')) != 0) {
          report.problems.push_back(where + ": bad satellite continuation line");
          break;
        }
        ids += lines[i].substr(32);
      }
      // Each satellite takes three characters, so trailing blanks or text after the last one are
      // reported too.
      if (ids.size() != static_cast<size_t>(count) * 3)
        report.problems.push_back(where + ": satellite list length");
      for (size_t k = 0; table2 && k + 3 <= ids.size(); k += 3) {
        const char system = ids[k] == ' ' ? 'G' : ids[k];
        if (!std::strchr(table2->systems, system))
          report.problems.push_back(where + ": system " + std::string(1, system) +
                                    " is not defined by RINEX " +
                                    std::to_string(report.version).substr(0, 4));
      }
      // Five observations fit on a line. With 12 types each satellite takes (12 + 4) / 5 = 3
      // lines, of 5, 5 and 2 fields.
      const int linesPerSat = (typesV2 + 4) / 5;
      for (int k = 0; k < count; ++k) {
        for (int l = 0; l < linesPerSat; ++l, ++i) {
          if (i >= lines.size()) {
            report.problems.push_back(where + ": file ends inside an epoch");
            // A break would leave only the inner loop and repeat the report for each remaining
            // satellite.
            return report;
          }
          const size_t fields = static_cast<size_t>(std::min(5, typesV2 - 5 * l));
          CheckFields(lines[i], fields, "line " + std::to_string(i + 1), report);
        }
      }
    }
  }
  return report;
}
