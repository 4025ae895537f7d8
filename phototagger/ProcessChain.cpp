#include "phototagger/ProcessChain.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "phototagger/PostProcessorOutput.h"
#include "phototagger/PurgeDirectory.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"

namespace fs = std::filesystem;

namespace {

ChainOutcome Failure(const std::string& text) {
  return {false, text};
}

// Regular files of a folder by name, so that "first" and "later" do not hang on the order the
// file system happens to give.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

char LastLetter(const std::string& name) {
  return name.empty() ? 0
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(name.back())));
}

// 0 when it ran and exited with 0; the failure text otherwise.
std::optional<std::string> RunObsmill(const std::vector<std::string>& arguments) {
  const platform::ProcessResult result = platform::RunAndWait(arguments);
  if (!result.started) return "Failed to start Obsmill";
  if (result.exitCode != 0) return "Failed to Rinex convert";
  return std::nullopt;
}

std::string BaseObservationIn(const std::string& folder) {
  for (const std::string& name : FilesIn(folder)) {
    if (name.find('.') != std::string::npos && LastLetter(name) == 'o')
      return platform::JoinPath(folder, name);
  }
  return {};
}

struct RoverFiles {
  std::string observation;
  std::string n;
  std::string g;
  std::string c;
};

RoverFiles RoverFilesIn(const std::string& folder) {
  RoverFiles files;
  for (const std::string& name : FilesIn(folder)) {
    const std::string path = platform::JoinPath(folder, name);
    switch (LastLetter(name)) {
      case 'o':
        files.observation = path;
        break;
      case 'n':
        files.n = path;
        break;
      case 'g':
        files.g = path;
        break;
      case 'c':
        files.c = path;
        break;
      default:
        break;
    }
  }
  return files;
}

std::optional<std::string> RunPostProcessor(const std::string& program, const std::string& listFile,
                                            IChainReport& report) {
  platform::Process child;
  platform::Process::Request request;
  request.arguments = {program, listFile};
  request.output = platform::Process::Output::PipeWithErrors;
  if (!child.Start(request)) return "Failed to start rtklib2.4.3.exe";
  PostProcessorOutput output;
  char buffer[4096];
  long got = 0;
  // Read to the end even after the marker: a child writing more would block on a full pipe.
  while ((got = child.ReadOutput(buffer, sizeof buffer)) > 0) {
    for (long k = 0; k < got; ++k) {
      if (auto line = output.Feed(buffer[k])) report.Label(*line);
    }
  }
  if (child.Wait() != 0) return output.LastLine();
  return std::nullopt;
}

}  // namespace

ChainPrograms ChainPrograms::InFolder(const std::string& programFolder) {
  return {platform::JoinPath(programFolder, "obsmill"),
          platform::JoinPath(programFolder, "rtklib2.4.3"),
          platform::JoinPath(programFolder, "epochfit")};
}

std::string WorkingTempFolder(const std::string& workingFolder) {
  return platform::JoinPath(workingFolder, "workingtemp");
}

ChainOutcome RunProcessChain(const ChainInputs& inputs, const ChainPrograms& programs,
                             const RtkOptionTexts& options, IChainReport& report) {
  const std::string working = WorkingTempFolder(inputs.workingFolder);
  const std::string rinex = platform::JoinPath(working, "RINEX");
  PurgeDirectory(working, false);
  std::error_code ignored;
  fs::create_directories(rinex, ignored);

  ListFileContents list;
  list.options = options;
  list.trackPath = platform::JoinPath(working, "result.nmea");
  list.resultPath = platform::JoinPath(working, "result.ppk");
  const auto position = [&] {
    const BasePosition& p = inputs.basePosition;
    return std::vector<std::string>{platform::Format("%.8f", p.latitude),
                                    platform::Format("%.8f", p.longitude),
                                    platform::Format("%.8f", p.height)};
  };

  if (inputs.baseIsRinex) {
    list.baseObservation = inputs.baseFile;
    if (inputs.useBasePosition) list.basePosition = inputs.basePosition;
  } else {
    const std::string folder = platform::JoinPath(rinex, "BASE");
    fs::create_directories(folder, ignored);
    report.Label("Begin Base RINEX convert");
    std::vector<std::string> arguments = {programs.obsmill, inputs.baseFile, folder,
                                          inputs.roverFile};
    if (inputs.useBasePosition) {
      for (const std::string& value : position()) arguments.push_back(value);
    }
    if (auto failure = RunObsmill(arguments)) return Failure(*failure);
    list.baseObservation = BaseObservationIn(folder);
    if (list.baseObservation.empty()) return Failure("The base data is invalid.");
  }

  if (inputs.roverIsRinex) {
    list.roverObservation = inputs.roverFile;
    list.navigationN = inputs.navigationN;
    list.navigationG = inputs.navigationG;
    list.navigationC = inputs.navigationC;
  } else {
    const std::string folder = platform::JoinPath(rinex, "ROVER");
    fs::create_directories(folder, ignored);
    report.Label("Begin Rover RINEX convert");
    if (auto failure = RunObsmill({programs.obsmill, inputs.roverFile, folder}))
      return Failure(*failure);
    const RoverFiles files = RoverFilesIn(folder);
    if (files.observation.empty()) return Failure("The rover data is invalid.");
    list.roverObservation = files.observation;
    list.navigationN = files.n;
    list.navigationG = files.g;
    list.navigationC = files.c;
  }

  const std::string listPath = platform::JoinPath(working, "config.ini");
  const auto text = FormatListFile(list);
  std::ofstream file(listPath, std::ios::binary | std::ios::trunc);
  if (!text || !file.is_open() || !(file << *text) || !(file.close(), file)) {
    return Failure("Failed to Create Config File.Please check the workingdir.");
  }

  report.Label("Begin Rtklib convert");
  if (auto failure = RunPostProcessor(programs.postProcessor, listPath, report))
    return Failure(*failure);

  report.Label("Begin Epochfit convert");
  const platform::ProcessResult epochfit = platform::RunAndWait({programs.epochfit, listPath});
  if (!epochfit.started) return Failure("Failed to start Epochfit");
  if (epochfit.exitCode != 0) return Failure("Failed to Interpolation.");
  return {true, {}};
}
