#pragma once
// The batch mode: a list file names the RINEX observation file, the GGA track and the output;
// the run writes the merged result (GGA lines with the mark records) and gives an exit code.

#include <istream>
#include <string>

struct ListFileAssignments {
  std::string rinexPath;
  std::string ggaPath;
  std::string outputPath;
  int assignments = 0;
  bool lineTooLong = false;  // a quoted line too long to be a path: the list is refused
};

// Paths longer than this are refused rather than cut.
inline constexpr size_t kMaxListLineLength = 4096;

ListFileAssignments ReadListFile(std::istream& list);

// 0 on success; 1 for a missing or unreadable GGA file or one without GGA content, a missing
// RINEX file or one without a header, an output that is one of the inputs or cannot be written.
int RunBatch(const std::string& ggaPath, const std::string& rinexPath,
             const std::string& outputPath);

// The whole batch mode from the list file's path: 1 when it cannot be read or does not name
// exactly the three files.
int RunListFile(const std::string& listPath);

// True when the two paths name one existing file.
bool IsSameFile(const std::string& a, const std::string& b);
