/*
 * Turns downloaded receiver files into RINEX by running the Obsmill program as a child process,
 * one file after another on a queue thread. Convert posts a path, Handle takes it from the
 * message, and ConvertOne asks PlanConversion for the command, folder and environment, runs the
 * child and reports through the callbacks. Those callbacks therefore run on the queue's side and
 * not inside Convert.
 */
#include "stationdesk/core/download/RinexConverter.h"

#include <filesystem>

#include "platform/Paths.h"
#include "platform/Process.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "stationdesk/core/gnss/FileKind.h"

namespace {

constexpr std::string_view kDat = ".dat";

}  // namespace

bool IsRinexSource(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // The name is tested first, so a longer name ending in .dat is accepted without opening the
  // file; other names cost a read of the file's start.
  return (name.size() > kDat.size() && EndsWithNoCase(name, kDat)) || HoldsReceiverLogFrames(path);
}

std::string ConversionBaseName(const std::string& fileName) {
  if (fileName.size() > kDat.size() && EndsWithNoCase(fileName, kDat))
    return fileName.substr(0, fileName.size() - kDat.size());
  // Just the last extension goes: rover.tar.bin gives rover.tar.
  const std::string stem = std::filesystem::path(fileName).stem().string();
  return stem.empty() ? fileName : stem;
}

std::optional<ConversionPlan> PlanConversion(const std::string& path,
                                             const std::string& programFolder,
                                             const ReceiverFileMaps& maps,
                                             const platform::Environment& base) {
  const std::filesystem::path source(path);
  std::string folder = source.has_parent_path() ? source.parent_path().string() : ".";
  std::string name = source.filename().string();
  if (!IsRinexSource(path)) return std::nullopt;
  const std::string baseName = ConversionBaseName(name);
  ConversionPlan plan;
  plan.fileName = name;
  plan.baseName = baseName;
  plan.outputFolder = platform::JoinPath(platform::JoinPath(folder, "RINEX"), baseName);
  plan.arguments = {platform::JoinPath(programFolder, "obsmill"), path, plan.outputFolder};
  plan.environment = base;
  // Without a usable id the variable is removed, since base may already carry an STXID that would
  // otherwise reach the child.
  std::string stationId = SanitiseStationId(maps.StationIdOf(maps.ReceiverNameOf(name)));
  if (!stationId.empty() && stationId != "-")
    plan.environment.Set("STXID", stationId);
  else
    plan.environment.Unset("STXID");
  return plan;
}

// queue_ is declared last, so the members that Handle uses exist before the queue does. maps is
// held by reference and must outlive the converter.
RinexConverter::RinexConverter(std::string programFolder, const ReceiverFileMaps& maps, Done done,
                               Failure failure)
    : programFolder_(std::move(programFolder)),
      maps_(maps),
      done_(std::move(done)),
      failure_(std::move(failure)),
      queue_(std::make_unique<platform::ThreadQueue>(
          [this](platform::Message& message) { return Handle(message); })) {}

RinexConverter::~RinexConverter() {
  // The queue's handler holds a plain pointer to this object, so the destructor waits for the
  // thread before the members go away.
  queue_->PostQuit();
  queue_->Join();
}

bool RinexConverter::Convert(const std::string& path) {
  return queue_->Post(WM_RINEX_CONVERT, 0, platform::MakePayload<std::string>(path));
}

bool RinexConverter::Handle(platform::Message& message) {
  if (message.id != WM_RINEX_CONVERT) return true;
  if (auto* path = platform::PayloadValue<std::string>(message.payload.get())) ConvertOne(*path);
  return true;
}

// A conversion that cannot run marks its file and the thread goes on with the next one.
void RinexConverter::ConvertOne(const std::string& path) {
  std::optional<ConversionPlan> plan =
      PlanConversion(path, programFolder_, maps_, platform::Environment::Current());
  // A file that is no source ends here, with no callback.
  if (!plan) return;
  std::error_code error;
  std::filesystem::create_directories(plan->outputFolder, error);
  // Obsmill says on its error output why a conversion failed; the row shows it.
  platform::ProcessResult result = platform::RunAndCaptureAll(plan->arguments, plan->environment);
  // A child that did not start is reported twice: here as a box text, then through done_ with ok
  // false.
  if (!result.started && failure_) failure_("Failed to start Obsmill");
  bool ok = result.started && result.exitCode == 0;
  std::string reason;
  if (!result.started)
    reason = result.error;
  else if (!ok)
    reason = platform::ChildFailureReason(result.output, "obsmill");
  if (done_) done_(plan->fileName, ok, reason);
}
