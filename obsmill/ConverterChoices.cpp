#include "obsmill/ConverterChoices.h"

#include "obsmill/GnssTime.h"
#include "obsmill/OutputNames.h"
#include "platform/TextFormat.h"

#include <cstdlib>
#include <fstream>

namespace {

struct ExtensionFormat {
    const char* extension;
    int format;
};

// Exact matches only, as the list gives them.
constexpr ExtensionFormat kExtensionFormats[] = {
    {"RTCM", 2}, {"rtcm", 2}, {"NOV", 1}, {"nov", 1}, {"LOG", 1},
    {"log", 1},  {"UBX", 0},  {"ubx", 0}, {"QZV", 3}, {"qzv", 3},
};

struct IntervalChoice {
    const char* text;
    double seconds;
};

constexpr IntervalChoice kIntervals[kIntervalChoiceCount] = {
    {"0.05", 0.05}, {"0.1", 0.1}, {"0.2", 0.2}, {"0.5", 0.5}, {"1", 1.0},
    {"5", 5.0},     {"10", 10.0}, {"15", 15.0}, {"30", 30.0}, {"as recorded", 0.0},
};

size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

constexpr const char* kBatchTemplate =
    "#    ----*----   usage  ----*----   #\n"
    "#  This is the config file for batch processing,but not support RTCM format.\n"
    "#  \n"
    "#  Step 1: Write the file or floder path of the files to be converted;\n"
    "#  Source log file path;\n"
    "#  [example]  D:\\DATA\\kr260\\20170907\\20170907_COM40_202311.bin;\n"
    "#  or\n"
    "#  Full floder path;  Extension name;\n"
    "#  [example]  D:\\DATA\\kr360\\20170907;bin;\n"
    "#  Sentences started with # would be treated as comment.\n"
    "#  \n"
    "#  Step 2: Load this config file at Source file button and set the source format, click Process button.\n"
    "#    ----*---- usage  end----*----  #\n#\n";

}  // namespace

SourceChoice ChooseSource(const std::string& path)
{
    SourceChoice choice;
    const size_t slash = LastSeparator(path);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (platform::EqualsNoCase(extension, "ini")) {
        choice.isBatch = true;
        return choice;
    }
    choice.savePath = slash == std::string::npos ? std::string() : path.substr(0, slash);
    choice.stationName = StationNameFromPath(path);
    const size_t first = choice.stationName.find('_');
    const size_t last = choice.stationName.rfind('_');
    if (first != std::string::npos && last != first) choice.markerNumber = choice.stationName.substr(first + 1, last - first - 1);
    for (const auto& row : kExtensionFormats) {
        if (extension == row.extension) choice.sourceFormat = row.format;
    }
    return choice;
}

const char* IntervalChoiceText(int index)
{
    return index >= 0 && index < kIntervalChoiceCount ? kIntervals[index].text : "";
}

double IntervalChoiceSeconds(int index)
{
    return index >= 0 && index < kIntervalChoiceCount ? kIntervals[index].seconds : -1.0;
}

bool ParseApproxStartTime(const std::string& date, const std::string& time, int& week, double& seconds)
{
    const size_t d1 = date.find('/'), d2 = date.rfind('/');
    const size_t t1 = time.find(':'), t2 = time.rfind(':');
    if (d1 == std::string::npos || d2 == d1 || t1 == std::string::npos || t2 == t1) return false;
    const int year = std::atoi(date.substr(0, d1).c_str());
    const int month = std::atoi(date.substr(d1 + 1, d2 - d1 - 1).c_str());
    const int day = std::atoi(date.substr(d2 + 1).c_str());
    const int hour = std::atoi(time.substr(0, t1).c_str());
    const int minute = std::atoi(time.substr(t1 + 1, t2 - t1 - 1).c_str());
    const double second = std::atof(time.substr(t2 + 1).c_str());
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second >= 61) return false;
    return CalendarToGpsWeek(day, hour, minute, second, year, month, week, seconds);
}

const char* BatchTemplateText()
{
    return kBatchTemplate;
}

bool WriteBatchTemplate(const std::string& folder)
{
    std::ofstream out(folder + "/" + kBatchTemplateName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << BatchTemplateText();
    out.close();
    return static_cast<bool>(out);
}
