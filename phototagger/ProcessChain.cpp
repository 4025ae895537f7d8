#include "phototagger/ProcessChain.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "phototagger/NavigationFiles.h"
#include "phototagger/ObservationSpan.h"
#include "phototagger/PostProcessorOutput.h"
#include "phototagger/PurgeDirectory.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"

namespace fs = std::filesystem;

namespace {

struct ChildEnd {
  bool started = false;
  int exitCode = -1;
  bool bySignal = false;
};

// A child in a process group of its own, which the stop ends with its children; reading, when
// given, is handed the child to read its output before the wait.
ChildEnd RunChild(const std::vector<std::string>& arguments, ChainStop* stop,
                  platform::Process::Output output = platform::Process::Output::Inherit,
                  const std::function<void(platform::Process&)>& reading = {}) {
  platform::Process child;
  platform::Process::Request request;
  request.arguments = arguments;
  request.output = output;
  request.ownGroup = true;
  ChildEnd end;
  end.started = child.Start(request);
  if (!end.started) return end;
  if (stop) stop->Watch(child);
  if (reading) reading(child);
  end.exitCode = child.Wait();
  end.bySignal = child.EndedBySignal();
  if (stop) stop->Unwatch();
  return end;
}

// Obsmill's output read as it comes (a child writing more than a pipe holds would block), of
// which only the end is kept: its reason comes last, before its notes.
constexpr std::size_t kKeptObsmillOutput = 4096;

// nullopt when it ran and exited with 0; the failure text otherwise, with Obsmill's reason.
std::optional<std::string> RunObsmill(const std::vector<std::string>& arguments, ChainStop* stop) {
  std::string output;
  const ChildEnd end = RunChild(arguments, stop, platform::Process::Output::PipeWithErrors,
                                [&](platform::Process& child) {
                                  char buffer[4096];
                                  long got = 0;
                                  while ((got = child.ReadOutput(buffer, sizeof buffer)) > 0) {
                                    output.append(buffer, static_cast<std::size_t>(got));
                                    if (output.size() > 2 * kKeptObsmillOutput)
                                      output.erase(0, output.size() - kKeptObsmillOutput);
                                  }
                                });
  if (!end.started) return "Failed to start Obsmill";
  if (end.exitCode == 0) return std::nullopt;
  const std::string reason = platform::ChildFailureReason(output, "obsmill");
  return reason.empty() ? "Failed to Rinex convert" : "Failed to Rinex convert: " + reason;
}

std::optional<std::string> RunPostProcessor(const std::string& program, const std::string& listFile,
                                            IChainReport& report, ChainStop* stop) {
  PostProcessorOutput output;
  const ChildEnd end =
      RunChild({program, listFile}, stop, platform::Process::Output::PipeWithErrors,
               [&](platform::Process& child) {
                 char buffer[4096];
                 long got = 0;
                 // Read to the end even after the marker: a child writing more would block on a
                 // full pipe.
                 while ((got = child.ReadOutput(buffer, sizeof buffer)) > 0) {
                   for (long k = 0; k < got; ++k) {
                     if (auto line = output.Feed(buffer[k])) report.Label(*line);
                   }
                 }
               });
  if (!end.started) return "Failed to start rtklib2.4.3.exe";
  // A killed post-processor's last line is only its progress: say that it ended early.
  if (end.bySignal)
    return platform::Format("rtklib2.4.3.exe ended early, killed by signal %d", end.exitCode - 128);
  if (end.exitCode != 0 && !output.Finished() && output.LastLine().empty())
    return platform::Format("rtklib2.4.3.exe ended early with exit code %d", end.exitCode);
  if (end.exitCode != 0) return output.LastLine();
  return std::nullopt;
}

// Both recordings' spans, when both can be read: a base of another day fails here, in a
// moment, rather than in the post-processor with no position.
std::optional<std::string> OverlapProblem(const std::string& base, const std::string& rover) {
  const auto baseSpan = ReadObservationSpan(base);
  const auto roverSpan = ReadObservationSpan(rover);
  if (!baseSpan || !roverSpan || SpansOverlap(*baseSpan, *roverSpan)) return std::nullopt;
  return platform::Format(
      "The base and the rover recordings do not overlap in time: the base runs from %s to %s, "
      "the rover from %s to %s (GPS time).",
      baseSpan->firstText.c_str(), baseSpan->lastText.c_str(), roverSpan->firstText.c_str(),
      roverSpan->lastText.c_str());
}

// What a stopped chain had done, for the message that ends it.
std::string StoppedText(const std::vector<std::string>& done) {
  std::string text = "RUN was cancelled. ";
  if (done.empty()) {
    text += "Nothing was done yet.";
  } else {
    text += "Done before: ";
    for (std::size_t k = 0; k < done.size(); ++k) text += (k ? ", " : "") + done[k];
    text += ".";
  }
  return text + " The recordings and the pictures are unchanged.";
}

}  // namespace

ChainPrograms ChainPrograms::InFolder(const std::string& programFolder) {
  return {platform::JoinPath(programFolder, "obsmill"),
          platform::JoinPath(programFolder, "rtklib2.4.3"),
          platform::JoinPath(programFolder, "epochfit")};
}

std::optional<std::string> WorkingFolderWriteProblem(const std::string& workingFolder,
                                                     const std::string& folder) {
  const std::string probe = platform::JoinPath(folder, ".write-test");
  {
    std::ofstream file(probe, std::ios::binary | std::ios::trunc);
    if (file.is_open() && (file << "x") && (file.close(), file)) {
      std::error_code ignored;
      fs::remove(probe, ignored);
      return std::nullopt;
    }
  }
  return platform::Format("The working folder %s cannot be written.", workingFolder.c_str());
}

std::string WorkingTempFolder(const std::string& workingFolder) {
  return platform::JoinPath(workingFolder, "workingtemp");
}

std::optional<std::string> ProcessingFoldersWriteProblem(const std::string& workingFolder) {
  if (auto problem = WorkingFolderWriteProblem(workingFolder, workingFolder)) return problem;
  const std::string working = WorkingTempFolder(workingFolder);
  std::error_code ignored;
  if (!fs::is_directory(working, ignored)) return std::nullopt;
  return WorkingFolderWriteProblem(workingFolder, working);
}

ChainOutcome RunProcessChain(const ChainInputs& inputs, const ChainPrograms& programs,
                             const RtkOptionTexts& options, IChainReport& report, ChainStop* stop) {
  const std::string working = WorkingTempFolder(inputs.workingFolder);
  const std::string rinex = platform::JoinPath(working, "RINEX");
  std::vector<std::string> done;
  // Each step's failure, unless the user's Cancel was its cause.
  const auto fail = [&](const std::string& text) -> ChainOutcome {
    if (stop && stop->Stopped()) return {false, true, StoppedText(done)};
    return {false, false, text};
  };
  PurgeDirectory(working, false);
  std::error_code ignored;
  fs::create_directories(rinex, ignored);
  if (auto problem = WorkingFolderWriteProblem(inputs.workingFolder, rinex)) return fail(*problem);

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
    if (auto failure = RunObsmill(arguments, stop)) return fail(*failure);
    list.baseObservation = FindConvertedFiles(folder, true).observation;
    if (list.baseObservation.empty()) return fail("The base data is invalid.");
    done.push_back("the base converted to RINEX");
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
    if (auto failure = RunObsmill({programs.obsmill, inputs.roverFile, folder}, stop))
      return fail(*failure);
    const ConvertedFiles files = FindConvertedFiles(folder, false);
    if (files.observation.empty()) return fail("The rover data is invalid.");
    list.roverObservation = files.observation;
    list.navigationN = files.navigation.n;
    list.navigationG = files.navigation.g;
    list.navigationC = files.navigation.c;
    done.push_back("the rover converted to RINEX");
  }
  if (auto problem = OverlapProblem(list.baseObservation, list.roverObservation))
    return fail(*problem);

  const std::string listPath = platform::JoinPath(working, "config.ini");
  const auto text = FormatListFile(list);
  std::ofstream file(listPath, std::ios::binary | std::ios::trunc);
  if (!text || !file.is_open() || !(file << *text) || !(file.close(), file)) {
    return fail("Failed to Create Config File.Please check the workingdir.");
  }

  report.Label("Begin Rtklib convert");
  if (auto failure = RunPostProcessor(programs.postProcessor, listPath, report, stop))
    return fail(*failure);
  done.push_back("the post-processing");

  report.Label("Begin Epochfit convert");
  const ChildEnd epochfit = RunChild({programs.epochfit, listPath}, stop);
  if (!epochfit.started) return fail("Failed to start Epochfit");
  if (epochfit.exitCode != 0) return fail("Failed to Interpolation.");
  return {true, false, {}};
}
