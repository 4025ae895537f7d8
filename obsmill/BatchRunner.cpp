/*
 * Reads a batch file line by line and turns each usable line into calls of the convert callback,
 * in file order and on the calling thread. A line is cut at its semicolons into a path and an
 * extension; a folder yields its matching files, a plain file goes through alone. A line that
 * cannot be used goes to the report callback and the run continues with the next one.
 */
#include "obsmill/BatchRunner.h"
#include "stationdesk/core/gnss/TextFields.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kLineLimit = 2048;

std::string Trimmed(const std::string& text) {
  return std::string(TrimAny(text, kBlanksAndLineEnds));
}

}  // namespace

bool BatchRunner::Run(const std::string& batchPath) {
  std::ifstream in(batchPath, std::ios::binary);
  if (!in) {
    report_("Invalid Config File Path.");
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    RunLine(line);
  }
  return true;
}

void BatchRunner::RunLine(std::string line) {
  // The file is opened in binary mode, so a CR LF line end leaves its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return;
  // Text after the last semicolon is ignored: "/data;ubx;note" gives the path "/data" and the
  // extension "ubx", while "/data/a.ubx;" leaves the extension empty.
  const size_t lastSemicolon = line.rfind(';');
  if (lastSemicolon == std::string::npos) {
    if (!Trimmed(line).empty()) report_("Batch line without \";\" skipped: " + line);
    return;
  }
  std::string path = line.substr(0, lastSemicolon);
  std::string extension;
  const size_t firstSemicolon = path.find(';');
  if (firstSemicolon != std::string::npos) {
    extension = Trimmed(path.substr(firstSemicolon + 1));
    path = path.substr(0, firstSemicolon);
  }
  path = Trimmed(path);
  std::error_code error;
  // The file system would read such a path only up to its NUL: it names nothing of the line.
  if (path.find('\0') != std::string::npos) {
    report_("Batch line names no file or folder: " + line);
    return;
  }
  if (fs::is_directory(path, error)) {
    ConvertFolder(path, extension, line);
    return;
  }
  if (!fs::is_regular_file(path, error)) {
    report_("Batch line names no file or folder: " + line);
    return;
  }
  convert_(path, true);
}

// The files whose names end in "." and the extension exactly, in name order.
void BatchRunner::ConvertFolder(const std::string& folder, const std::string& extension,
                                const std::string& line) {
  std::vector<std::string> files;
  std::error_code error;
  const std::string suffix = "." + extension;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // An empty extension matches nothing, so a folder line without one ends in the report below. A
    // name that consists of the suffix alone is left out too.
    if (!extension.empty() && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        it->is_regular_file(error)) {
      files.push_back(it->path().string());
    }
  }
  if (files.empty()) {
    report_("No \"*." + extension + "\" file in the batch folder: " + line);
    return;
  }
  std::sort(files.begin(), files.end());
  bool first = true;
  for (const std::string& file : files) {
    convert_(file, first);
    first = false;
  }
}
