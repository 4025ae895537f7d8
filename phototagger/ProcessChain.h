#pragma once
// The post-processing chain of one RUN: the base and the rover recording to RINEX with Obsmill
// (unless they are RINEX already), the list file, the RTK post-processor on it with its console
// output read through a pipe, and Epochfit, which writes result.ppk; all in "workingtemp" below
// the working folder. It stops at the first failure, with the text to show.

#include <optional>
#include <string>

#include "phototagger/ChainStop.h"
#include "phototagger/ListFile.h"
#include "phototagger/RtkOptions.h"

struct ChainInputs {
  std::string workingFolder;
  std::string baseFile;
  std::string roverFile;
  bool baseIsRinex = false;
  bool roverIsRinex = false;
  bool useBasePosition = false;
  BasePosition basePosition;
  std::string navigationN;  // beside a RINEX rover; empty when absent
  std::string navigationG;
  std::string navigationC;
};

struct ChainPrograms {
  std::string obsmill;
  std::string postProcessor;
  std::string epochfit;

  // The programs of the suite's own folder.
  static ChainPrograms InFolder(const std::string& programFolder);
};

// Progress texts for the progress dialog; called on the chain's thread.
class IChainReport {
 public:
  virtual ~IChainReport() = default;
  virtual void Label(const std::string& text) = 0;
};

struct ChainOutcome {
  bool ok = false;
  bool stopped = false;  // by the ChainStop; failure then says what was done
  std::string failure;
};

// stop (when given) ends the running child and the chain; the recordings are never touched.
ChainOutcome RunProcessChain(const ChainInputs& inputs, const ChainPrograms& programs,
                             const RtkOptionTexts& options, IChainReport& report,
                             ChainStop* stop = nullptr);

// Every folder RUN and Geotag write is below the working folder: one that cannot be written is
// said so at once, in one message, not as a failed step. nullopt when folder takes a file.
std::optional<std::string> WorkingFolderWriteProblem(const std::string& workingFolder,
                                                     const std::string& folder);

// The processing folder of a working folder.
std::string WorkingTempFolder(const std::string& workingFolder);

// Whether the working folder, and its processing folder when there is one, can be written; the
// refusal to show when not. RUN asks it before it empties or overwrites anything.
std::optional<std::string> ProcessingFoldersWriteProblem(const std::string& workingFolder);
