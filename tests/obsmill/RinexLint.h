#pragma once
// A small RINEX observation file checker for the tests: fixed-width header lines with their
// labels in columns 61-80, epoch line layouts, per satellite exactly the number of fields the
// header declares, every GLONASS satellite of a version 3 file in its slot list, and in a
// version 2 file only the systems and types its version (2.10 or 2.11) defines.

#include "tests/common/TempFolder.h"

#include <set>
#include <string>
#include <vector>

struct LintReport {
  std::vector<std::string> problems;
  int epochs = 0;
  int events = 0;
  double version = 0.0;
  std::set<std::string> glonassSlots;  // the satellites GLONASS SLOT / FRQ # lists
};

LintReport LintObservationFile(const std::string& text);
// Header lines of any RINEX file: 80 columns at most, label from column 61.
std::vector<std::string> LintHeaderLabels(const std::string& text);
// A navigation file's header: its labels, and RINEX VERSION / TYPE with the file type in
// column 21 and, from version 3, the satellite system in column 41; version 2 knows GPS ("N")
// and GLONASS ("G") navigation files only.
std::vector<std::string> LintNavigationFile(const std::string& text);

// Every line of a RINEX file inside the standard's columns: each header line 60 columns and
// its label, at most 80 in all; each body line at most 80, except a version 3 observation
// record, whose width its declared types give (LintObservationFile checks that).
std::vector<std::string> LintColumns(const std::string& text);

std::vector<std::string> SplitLines(const std::string& text);
