/*
 * Gives each test its own directory to write files into, and reads files back as raw bytes for
 * comparison.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "epochfit-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the directory, so the name is stored only
    // after success.
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Two copies would both remove the same folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = Path(name);
    // The temporary stream closes at the semicolon, so the content is on disk before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace fixture
