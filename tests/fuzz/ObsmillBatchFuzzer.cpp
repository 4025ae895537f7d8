// Obsmill's batch file over a folder that holds a few recordings and a sub-folder: "%F" in the
// input stands for that folder, so that lines can name what exists. Every file converted exists
// and is a regular file, a folder line converts only the files of its extension, in name order,
// the first of each line marked as such; and every line that is neither empty, a comment nor a
// conversion is reported (a file with carriage returns inside its lines is left out of that
// count: the reader takes one off a line's end only).

#include "obsmill/BatchRunner.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Made once: the harness only reads it.
const TempFolder& Recordings() {
  static const TempFolder* folder = [] {
    auto* made = new TempFolder;
    for (const char* name : {"a.dat", "b.dat", "c.DAT", "d.rtcm", "e.dat.1"})
      std::ofstream(made->File(name)) << "x";
    fs::create_directory(made->File("sub.dat"));
    return made;
  }();
  return *folder;
}

std::string WithFolder(std::string_view text, const std::string& folder) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%F") == 0) {
      out += folder;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TempFolder& recordings = Recordings();
  const std::string batch = WithFolder(fuzz::Text(data, size), recordings.Path());
  const std::string path = recordings.File("batch.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << batch;

  int events = 0;
  std::string last;
  BatchRunner runner(
      [&](const std::string& file, bool firstOfLine) {
        std::error_code error;
        fuzz::Check(fs::is_regular_file(file, error), "a file converted is a file");
        fuzz::Check(firstOfLine || (last < file &&
                                    fs::path(last).parent_path() == fs::path(file).parent_path() &&
                                    fs::path(last).extension() == fs::path(file).extension()),
                    "a folder's files come in name order, of one extension");
        last = file;
        ++events;
      },
      [&](const std::string& text) {
        fuzz::Check(!text.empty(), "a report says something");
        ++events;
      });
  fuzz::Check(runner.Run(path), "a batch file that exists is run");
  // A line is read up to 2048 characters; one of blanks and line ends alone says nothing.
  int used = 0;
  for (std::string_view line : fuzz::Lines(batch)) {
    line = line.substr(0, 2048);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos && line.front() != '#') ++used;
  }
  fuzz::Check(events >= used || batch.find('\r') != std::string::npos,
              "every line is converted or reported");
  return 0;
}
