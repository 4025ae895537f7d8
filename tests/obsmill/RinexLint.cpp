#include "tests/obsmill/RinexLint.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string Label(const std::string& line)
{
    return line.size() > 60 ? Trim(line.substr(60)) : std::string();
}

// Blanks, an optional minus, digits, a point and exactly three decimals.
bool IsFixed3(const std::string& text)
{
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

bool FieldOk(const std::string& field)
{
    if (field.find_first_not_of(' ') == std::string::npos) return true;
    return IsFixed3(field.substr(0, 14)) && (field[14] == ' ' || std::isdigit(field[14])) &&
           field[15] == ' ';
}

void CheckFields(const std::string& data, size_t count, const std::string& where, LintReport& report)
{
    std::string padded = data;
    if (padded.size() > count * 16) {
        report.problems.push_back(where + ": more fields than declared");
        return;
    }
    padded.resize(count * 16, ' ');
    for (size_t i = 0; i < count; ++i) {
        if (!FieldOk(padded.substr(i * 16, 16))) report.problems.push_back(where + ": bad field '" + padded.substr(i * 16, 16) + "'");
    }
}

// An event epoch: its count lines must all be comments; i moves past them.
void CheckEventComments(const std::vector<std::string>& lines, size_t& i, int count, const std::string& where,
                        LintReport& report)
{
    ++report.events;
    for (int k = 0; k < count && i < lines.size(); ++k, ++i) {
        if (Label(lines[i]) != "COMMENT") report.problems.push_back(where + ": event without comment");
    }
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> LintHeaderLabels(const std::string& text)
{
    std::vector<std::string> problems;
    for (const std::string& line : SplitLines(text)) {
        if (line.size() > 80) problems.push_back("line longer than 80: " + line);
        if (line.size() < 61 || Label(line).empty()) problems.push_back("no label: " + line);
        if (Label(line) == "END OF HEADER") break;
    }
    return problems;
}

LintReport LintObservationFile(const std::string& text)
{
    static const std::set<std::string> kLabels = {
        "RINEX VERSION / TYPE", "PGM / RUN BY / DATE", "MARKER NAME", "MARKER NUMBER", "OBSERVER / AGENCY",
        "REC # / TYPE / VERS", "ANT # / TYPE", "APPROX POSITION XYZ", "ANTENNA: DELTA H/E/N", "INTERVAL",
        "SYS / # / OBS TYPES", "WAVELENGTH FACT L1/2", "# / TYPES OF OBSERV", "TIME OF FIRST OBS",
        "TIME OF LAST OBS", "END OF HEADER", "COMMENT"};
    LintReport report;
    const std::vector<std::string> lines = SplitLines(text);
    size_t i = 0;
    std::map<char, int> typesV3;
    int typesV2 = 0;
    bool ended = false;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() != 80) report.problems.push_back("header line not 80 columns: '" + line + "'");
        const std::string label = Label(line);
        if (!kLabels.count(label)) report.problems.push_back("unknown label: '" + line + "'");
        if (label == "RINEX VERSION / TYPE") report.version = std::atof(line.substr(0, 9).c_str());
        if (label == "SYS / # / OBS TYPES" && line[0] != ' ') typesV3[line[0]] = std::atoi(line.substr(1, 5).c_str());
        if (label == "# / TYPES OF OBSERV" && line.substr(0, 6) != "      ") typesV2 = std::atoi(line.substr(0, 6).c_str());
        if (label == "END OF HEADER") {
            ended = true;
            ++i;
            break;
        }
    }
    if (!ended) report.problems.push_back("no END OF HEADER");
    const bool v3 = report.version > 3.0;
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
            const int flag = line[31] - '0';
            const int count = std::atoi(line.substr(32, 3).c_str());
            ++i;
            if (flag == 5) {
                CheckEventComments(lines, i, count, where, report);
                continue;
            }
            if (flag != 0) report.problems.push_back(where + ": flag " + std::to_string(flag));
            const std::string time = line.substr(2, 27);
            if (!lastTime.empty() && time <= lastTime) report.problems.push_back(where + ": epoch not after the previous");
            lastTime = time;
            ++report.epochs;
            for (int k = 0; k < count; ++k, ++i) {
                if (i >= lines.size()) {
                    report.problems.push_back(where + ": file ends inside an epoch");
                    break;
                }
                const std::string& sat = lines[i];
                if (sat.size() < 3 || !typesV3.count(sat[0])) {
                    report.problems.push_back("line " + std::to_string(i + 1) + ": undeclared system: '" + sat + "'");
                    continue;
                }
                CheckFields(sat.substr(3), static_cast<size_t>(typesV3[sat[0]]), "line " + std::to_string(i + 1), report);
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
            if (!lastTime.empty() && time <= lastTime) report.problems.push_back(where + ": epoch not after the previous");
            lastTime = time;
            ++report.epochs;
            const int idLines = (count + 11) / 12;
            std::string ids = line.substr(32);
            for (int k = 1; k < idLines; ++k, ++i) {
                if (i >= lines.size() || lines[i].compare(0, 32, std::string(32, ' ')) != 0) {
                    report.problems.push_back(where + ": bad satellite continuation line");
                    break;
                }
                ids += lines[i].substr(32);
            }
            if (ids.size() != static_cast<size_t>(count) * 3) report.problems.push_back(where + ": satellite list length");
            const int linesPerSat = (typesV2 + 4) / 5;
            for (int k = 0; k < count; ++k) {
                for (int l = 0; l < linesPerSat; ++l, ++i) {
                    if (i >= lines.size()) {
                        report.problems.push_back(where + ": file ends inside an epoch");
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
