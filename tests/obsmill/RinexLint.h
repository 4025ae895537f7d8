#pragma once
// A small RINEX observation file checker for the tests: fixed-width header lines with their
// labels in columns 61-80, epoch line layouts, and per satellite exactly the number of fields
// the header declares.

#include "tests/common/TempFolder.h"

#include <string>
#include <vector>

struct LintReport {
  std::vector<std::string> problems;
  int epochs = 0;
  int events = 0;
  double version = 0.0;
};

LintReport LintObservationFile(const std::string& text);
// Header lines of any RINEX file: 80 columns at most, label from column 61.
std::vector<std::string> LintHeaderLabels(const std::string& text);

std::vector<std::string> SplitLines(const std::string& text);
