// What a whole Obsmill conversion writes, as a user relies on it, for each of the eight source
// formats (the input's first byte chooses the format, the RINEX version, the interval and the
// systems, as in the conversion harness; the rest is the recording). Every line of every output
// fits its columns: header lines 60 columns and a label, the observation body as the standard
// lays it out; every epoch lies in the library's years; and Epochfit's reader reads back as
// many epochs as the run says it wrote, each with a usable date and as many satellites as the
// run wrote in it.

#include "epochfit/CPowerRinex.h"
#include "obsmill/ConversionRun.h"
#include "platform/ManualClock.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/ConversionChoice.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/obsmill/RinexLint.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Report(const std::vector<std::string>& problems, const std::string& file) {
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
}

// The observation file read back by Epochfit: its epochs and their dates; appends the
// satellites each epoch lists.
void CheckReadBack(const std::string& path, std::vector<int>& satellites) {
  std::ifstream file(path);
  CPowerRinex reader;
  RinexObsHeader header;
  fuzz::Check(reader.ReadHeader(file, header) == 1, "Epochfit reads an observation file's header");
  for (;;) {
    RinexObsEpoch epoch;
    int mark = 0;
    const int read = reader.ReadEpoch(file, header, epoch, mark);
    if (read == CPowerRinex::kEndOfFile) break;
    if (read == CPowerRinex::kEventMark) continue;
    satellites.push_back(epoch.satellites);
    fuzz::Check(epoch.year >= kFirstGpsYear && epoch.year <= kLastGpsYear,
                "every epoch lies in the library's years");
    fuzz::Check(epoch.gpsWeek != 0, "every epoch read back has a usable date");
  }
}

// The satellites of each epoch the run says the file keeps, as the writer tells them.
class WrittenEpochs : public ConversionProgress {
 public:
  void OnEpochsProcessed(int) override {}
  void OnEpochWritten(int satellites) override { satellites_.push_back(satellites); }
  const std::vector<int>& Satellites() const { return satellites_; }

 private:
  std::vector<int> satellites_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  TempFolder folder;
  const std::string source = folder / "source.bin";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const ConversionRequest request = ChosenConversion(choice, source, folder.Path());
  LeapSecondCarry leap;
  WrittenEpochs written;
  const ConversionResult result = ConvertRecording(request, leap, &written, kFuzzClock);

  std::vector<int> satellitesRead;
  for (const std::string& file : result.files) {
    // A run that fails removes what it wrote.
    if (!std::filesystem::exists(file)) continue;
    const std::string text = ReadFile(file);
    if (file.ends_with("o")) {
      const LintReport lint = LintObservationFile(text);
      Report(lint.problems, file);
      fuzz::Check(lint.problems.empty(), "an observation file keeps to its columns");
      if (!std::filesystem::path(file).filename().string().starts_with("fuzz_SecAntenna"))
        CheckReadBack(file, satellitesRead);
    } else if (!file.ends_with("pos")) {
      const std::vector<std::string> problems = LintHeaderLabels(text);
      Report(problems, file);
      fuzz::Check(problems.empty(), "a header line keeps to its columns");
    }
  }
  if (result.code != 0) return 0;
  fuzz::Check(static_cast<int>(satellitesRead.size()) == result.epochsWritten,
              "Epochfit reads back as many epochs as the run wrote");
  fuzz::Check(satellitesRead == written.Satellites(),
              "Epochfit reads back each epoch with the satellites the run wrote in it");
  return 0;
}
