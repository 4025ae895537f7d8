#pragma once
// An output file written under a temporary name beside its final path and renamed when it is
// whole, so a failed run never leaves a half file that looks finished, nor empties the old one.

#include <fstream>
#include <string>

namespace platform {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file (readable too, for in-place patches); false for an empty path
  // or a file that cannot be created.
  bool Open(const std::string& path);
  bool IsOpen() const { return stream_.is_open(); }
  std::fstream& Stream() { return stream_; }
  const std::string& Path() const { return path_; }
  // Closes and moves the file to its name; false (and nothing left behind) on a write error.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();

  static std::string TemporaryPath(const std::string& path) { return path + ".part"; }

 private:
  std::string path_;
  std::fstream stream_;
};

}  // namespace platform
