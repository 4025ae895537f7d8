#pragma once
// An output file written under a temporary name and renamed when it is whole, so a failed run
// never leaves a half file that looks finished.

#include <fstream>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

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
