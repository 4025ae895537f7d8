#pragma once
// The partial downloads of a download folder, as the partial-file view lists and deletes them.

#include <string>
#include <vector>

struct PartialFileRow {
  std::string name;
  std::string size;          // "%lu" of the low 32 bits
  std::string downloadTime;  // local "%Y-%m-%d %H:%M"
};

// Every file (not folder) whose name matches "*.dat.*" without regard to case, in list order.
std::vector<PartialFileRow> ListPartialFiles(const std::string& folder);

// Deletes one listed file; true when it is gone (also when it was gone already).
bool DeletePartialFile(const std::string& folder, const std::string& name);
