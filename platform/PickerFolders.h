#pragma once
// Where a file picker opens and on which of its filters, so that the files a user wants are in
// view at once: a field's own folder, the folder used last, the working folder, the latest
// download of the data folder, and the filter that shows the files found there.

#include <string>
#include <vector>

namespace platform {

// The folder of the data folder's latest download: of [OPTIONS] DL in the settings file and the
// dated folders (yyyymmdd) under OUTPUT (the data folder by default), the existing one changed
// last; empty when there is none.
std::string LatestDownloadFolder();

// The folder a picker opens in: that of the path the field holds, when it exists; else the first
// existing folder of the fallbacks (each a folder, or a file whose folder is meant); else the
// latest download; else the current folder.
std::string PickerStartFolder(const std::string& fieldPath,
                              const std::vector<std::string>& fallbacks);

// The entry of a wildcard ("text|patterns|text|patterns...") a picker opens on: the first whose
// patterns match the file name, else the first that matches a file of the folder, else the
// last entry (every file, in the suite's pickers).
int PickerFilterIndex(const std::string& wildcard, const std::string& folder,
                      const std::string& fileName);

}  // namespace platform
