#pragma once
// The four result forms of a mark: three text lines for the dialog run (formats 0 to 2) and the
// MARKPOSA/MARKTIMEA record pair of the batch run (format 3).

#include <ostream>
#include <string>
#include <string_view>

#include "epochfit/MarkRecords.h"

enum OutputFormat { kFormatLlh = 0, kFormatGga = 1, kFormatEcef = 2, kFormatRecords = 3 };

// "#<name>A,COM2,0,0.0,<time status>,<week>,<seconds>,00000000,0,1;"
std::string FormatLogHeader(std::string_view name, int week, double seconds,
                            std::string_view timeStatus = "FREEWHEELING");
// Whole records, "*" and CRC-32 and CR LF included. A mark without a position gets the solution
// status "INSUFFICIENT_OBS", position type "NONE" and zeros for every number.
std::string FormatMarkPos(const MarkResult& mark);
// A mark without a date keeps its time record, so that records and marks stay paired in order,
// but says its time is not known as the receivers do: time status "UNKNOWN", clock status
// "INVALID".
std::string FormatMarkTime(const MarkResult& mark);
// One line of format 0, 1 or 2 with its CR LF; empty for a mark without a position.
std::string FormatResultLine(int format, const MarkResult& mark);

void WriteMarkRecords(std::ostream& out, const MarkResult& mark);
void WriteResultLine(std::ostream& out, int format, const MarkResult& mark);
