#pragma once
// The batch file of the converter: each line names a source file, or a folder and an extension
// whose files are converted one by one. Lines that cannot be used are reported and skipped.

#include <functional>
#include <string>

class BatchRunner {
 public:
  // convert(path, firstOfLine): one source file; report(text): a problem to show the user.
  using ConvertFile = std::function<void(const std::string& path, bool firstOfLine)>;
  using Report = std::function<void(const std::string& text)>;

  BatchRunner(ConvertFile convert, Report report)
      : convert_(std::move(convert)), report_(std::move(report)) {}

  // false when the batch file cannot be opened ("Invalid Config File Path." is reported).
  bool Run(const std::string& batchPath);

 private:
  void RunLine(std::string line);
  void ConvertFolder(const std::string& folder, const std::string& extension,
                     const std::string& line);

  ConvertFile convert_;
  Report report_;
};
