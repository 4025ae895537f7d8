#include "stationdesk/core/download/DownloadController.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/Clock.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/download/DownloadQueue.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/PartialFileName.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"
#include "stationdesk/core/download/RinexConverter.h"

namespace {

constexpr std::string_view kDat = ".dat";
constexpr std::string_view kMediaTexts[] = {"UNKNOWN", "EMMC", "SD"};

std::string WithoutDat(std::string_view name) {
  if (EndsWithNoCase(name, kDat)) name.remove_suffix(kDat.size());
  return std::string(name);
}

std::string AfterLastSlash(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

uint32_t ToU32(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

DownloadController::DownloadController(DownloadContext context, IDownloadView& view,
                                       std::atomic<bool>& deleteIdle)
    : context_(std::move(context)), view_(view), deleteIdle_(deleteIdle) {}

void DownloadController::SetRunButtons(bool enabled) {
  runButtonsEnabled_ = enabled;
  view_.SetRunButtonsEnabled(enabled);
}

int64_t DownloadController::Now() const {
  return static_cast<int64_t>(context_.clock->SteadyMilliseconds());
}

bool DownloadController::PostToWriter(unsigned id, int64_t wParam, std::string command) {
  LinkMessage message = MakeLinkMessage(LinkTarget::Writer, id, wParam);
  if (!command.empty()) message.payload = MakePayload(std::move(command));
  return context_.sink->Post(std::move(message));
}

void DownloadController::StartRun() {
  context_.queue->SetRunning(true);
  if (PostToWriter(WM_DOWNLOAD_RUN_START, Now())) ++runsStarted_;
}

void DownloadController::StopRun() {
  context_.queue->SetRunning(false);
  PostToWriter(WM_DOWNLOAD_RUN_STOP);
}

// Nothing of the run's command may retry or resume later.
void DownloadController::DropRequest() {
  PostToWriter(WM_DOWNLOAD_REQUEST_DROPPED);
}

bool DownloadController::RunActive() const {
  return context_.queue->Running();
}

// The run is over without a file to go on with: the buttons start the next one.
void DownloadController::OnRunEnded(uint32_t run) {
  if (run != runsStarted_) return;
  context_.queue->SetRunning(false);
  view_.SetDownloadBar(0);
  SetRunButtons(true);
}

void DownloadController::Refresh() {
  rows_.clear();
  view_.RowsChanged();
  view_.SetDownloadBar(0);
  if (!context_.link->LinkUp()) return;
  context_.link->Send(kFileListRequest);
  view_.SetSelectAll(false);
}

void DownloadController::OnDownloadClicked() {
  if (!deleteIdle_.load()) {
    view_.ShowMessage(std::string(kWaitDeleteText));
    return;
  }
  resumeMode_ = false;
  StartDownload();
}

void DownloadController::StartDownload() {
  DownloadQueue& queue = *context_.queue;
  queue.Clear();
  StartRun();
  view_.SetConversionText("");
  view_.SetDownloadBar(0);
  if (!context_.link->LinkUp()) return;
  if (rows_.empty()) {
    view_.ShowMessage(std::string(kSelectItemText));
    return;
  }
  for (DownloadRow& row : rows_) {
    if (!row.checked) {
      row.status.clear();
      continue;
    }
    if (row.size == "0") {
      row.status = "Skip 0Byte File";
      row.checked = false;
      continue;
    }
    queue.Append(context_.maps->ReceiverNameOf(row.fileName), row.itemData);
    row.status.clear();
  }
  view_.RowsChanged();
  if (queue.Size() == 0) {
    // Nothing will run: the flag a run sets must not stay behind.
    StopRun();
    view_.ShowMessage(std::string(kSelectItemText));
    return;
  }
  SetRunButtons(false);
  SendNextCommand(0);
}

// The command for a queued file, its row marked "Downloading..." and its size noted.
void DownloadController::SendNextCommand(size_t queueIndex) {
  DownloadQueue& queue = *context_.queue;
  std::optional<std::string> name = queue.NameAt(queueIndex);
  if (!name) return;
  uint32_t offset = queue.TakeOffset(queueIndex);
  std::string command =
      DownloadFileCommand(*name, resumeMode_ ? std::optional<uint32_t>(offset) : std::nullopt);
  if (DownloadRow* row = FindRow(DisplayName(*name))) {
    row->status = std::string(DownloadStatusText(DownloadStatus::Downloading));
    queue.currentFileSize = ToU32(row->size);
    view_.RowsChanged();
  }
  // The writer hears of the command before any answer to it can reach it.
  PostToWriter(WM_DOWNLOAD_REQUEST_SENT, Now(), command);
  context_.link->Send(command);
}

void DownloadController::StopDownload(bool fromButton) {
  view_.SetDownloadBar(0);
  StopRun();
  DropRequest();
  if (context_.link->LinkUp()) {
    if (deleteIdle_.load() || !fromButton)
      context_.link->Send(StopDownloadCommands(3));
    else
      deleteIdle_ = true;
  }
  SetRunButtons(true);
}

int DownloadController::DownloadByName(const std::string& rest) {
  std::string text = rest;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  size_t blank = text.find(' ');
  std::string name = text.substr(0, blank);
  std::string offsetText = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  if (std::optional<std::string> alias = context_.maps->AliasOf(name)) name = *alias;
  bool matched = false;
  for (DownloadRow& row : rows_) {
    row.checked = !name.empty() && EqualsNoCase(row.fileName, name);
    if (row.checked) {
      row.itemData = ToU32(offsetText);
      matched = true;
    }
  }
  view_.RowsChanged();
  if (matched) {
    resumeMode_ = true;
    StartDownload();
    return 0;
  }
  // The receiver runs a download of a file the list does not show; no queue entry of an
  // earlier run may claim its begin.
  context_.queue->Clear();
  StartRun();
  view_.SetDownloadBar(0);
  return -1;
}

void DownloadController::SelectAll(bool ticked) {
  for (DownloadRow& row : rows_) row.checked = ticked;
  view_.RowsChanged();
}

void DownloadController::OnDeleteClicked() {
  if (!deleteIdle_.load()) {
    view_.ShowMessage(std::string(kWaitDeleteText));
    return;
  }
  // The question comes only when a Yes can delete: a ticked file and the link up.
  std::vector<std::string> names;
  for (const DownloadRow& row : rows_)
    if (row.checked) names.push_back(context_.maps->ReceiverNameOf(row.fileName));
  if (names.empty() || !context_.link->LinkUp()) return;
  if (!view_.AskYesNo("Are you confirm to delete file?", context_.options.deleteCaption)) return;
  if (!context_.link->LinkUp()) return;
  deleteIdle_ = false;
  SetRunButtons(false);
  view_.StartDeletion(std::move(names));
}

bool DownloadController::RefusesPartialDelete(const std::vector<std::string>& partialNames) {
  if (!RunActive()) return false;
  const std::string downloading(DownloadStatusText(DownloadStatus::Downloading));
  auto running = std::find_if(rows_.begin(), rows_.end(),
                              [&](const DownloadRow& r) { return r.status == downloading; });
  if (running == rows_.end()) return false;
  for (const std::string& partial : partialNames) {
    const size_t dot = partial.rfind('.');
    if (dot == std::string::npos) continue;
    const uint32_t held = ToU32(partial.substr(dot + 1));
    if (EqualsNoCase(partial.substr(0, dot), running->fileName) ||
        EqualsNoCase(PartialFileName(running->fileName, held), partial)) {
      view_.ShowMessage(std::string(kStopDownloadFirstText));
      return true;
    }
  }
  return false;
}

bool DownloadController::ContinueDownload(const std::vector<std::string>& partialNames,
                                          bool viewListEmpty) {
  if (RunActive()) {
    view_.ShowMessage(std::string(kStopDownloadFirstText));
    return false;
  }
  if (viewListEmpty) {
    view_.ShowMessage(std::string(kSelectItemText));
    return false;
  }
  for (DownloadRow& row : rows_) row.checked = false;
  for (const std::string& partial : partialNames) {
    std::string lower = ToLower(partial);
    size_t at = lower.find(".dat.");
    uint32_t offset = at == std::string::npos || at == 0 ? 0 : ToU32(lower.substr(at + 5));
    if (offset == 0) {
      view_.RowsChanged();
      view_.ShowMessage("Must select the XXX.DAT.*** file to continue download!");
      return false;
    }
    std::string baseName = partial.substr(0, at + kDat.size());
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const DownloadRow& r) {
      return EqualsNoCase(r.fileName, baseName);
    });
    // A partial of a long name carries a shortened one.
    if (row == rows_.end())
      row = std::find_if(rows_.begin(), rows_.end(), [&](const DownloadRow& r) {
        return EqualsNoCase(PartialFileName(r.fileName, offset), partial);
      });
    if (row == rows_.end()) {
      view_.RowsChanged();
      view_.ShowMessage("Can not find the match file(" + baseName + ") in EMMC/SD.");
      return false;
    }
    row->checked = true;
    row->itemData = offset;
  }
  view_.RowsChanged();
  resumeMode_ = true;
  StartDownload();
  return true;
}

void DownloadController::OnFileListEntry(int index, const ReceiverFileEntry& entry) {
  constexpr std::string_view kAttr = ".attr";
  if (entry.name.size() >= 6 && EndsWithNoCase(entry.name, kAttr) &&
      context_.maps->HasAttributes(entry.name.substr(0, entry.name.size() - kAttr.size())))
    return;
  std::string indexText = std::to_string(index);
  if (std::any_of(rows_.begin(), rows_.end(),
                  [&](const DownloadRow& row) { return row.index == indexText; })) {
    // A new listing has begun: an edit of the old list has nothing left to end.
    rows_.clear();
  }
  DownloadRow row;
  row.fileName = entry.name;
  row.utcTime = entry.dateTime;
  row.size = std::to_string(entry.size);
  row.index = indexText;
  rows_.push_back(std::move(row));
  SortRows();
  view_.RowsChanged();
}

void DownloadController::SortRows() {
  std::stable_sort(rows_.begin(), rows_.end(), [](const DownloadRow& a, const DownloadRow& b) {
    return ListOrderLess(a.fileName, b.fileName);
  });
}

DownloadRow* DownloadController::FindRow(const std::string& fileName) {
  auto found = std::find_if(rows_.begin(), rows_.end(),
                            [&](const DownloadRow& row) { return row.fileName == fileName; });
  return found == rows_.end() ? nullptr : &*found;
}

std::string DownloadController::DisplayName(const std::string& receiverName) const {
  return context_.maps->AliasOf(receiverName).value_or(receiverName);
}

void DownloadController::OnFileAliasUpdate(int kind, const std::string& receiverName,
                                           const std::string& value) {
  DownloadRow* row = FindRow(receiverName);
  if (!row) return;
  if (kind == 0)
    row->fileName = WithoutDat(row->fileName) + "(" + WithoutDat(value) + ").dat";
  else
    row->stationId = value == "-" ? std::string(kClickToEdit) : value;
  view_.RowsChanged();
}

void DownloadController::OnDownloadStatus(DownloadStatus status, const std::string& text) {
  std::string name = status == DownloadStatus::Ok ? AfterLastSlash(text) : text;
  std::string display = DisplayName(name);
  DownloadQueue& queue = *context_.queue;
  if (DownloadRow* row = FindRow(display)) {
    if (status == DownloadStatus::Ok && view_.AutoRinex()) {
      row->checked = false;
      view_.SetSelectAll(false);
      // Nothing comes back for a file that is not converted, so its row ends here.
      if (IsRinexSource(text)) {
        row->status = "Converting";
        view_.RequestConversion(text);
        view_.SetConversionText("Converting " + display);
      } else {
        row->status = std::string(kNotConvertedStatus);
        view_.SetConversionText("No RINEX for " + display + ": it holds no receiver recording");
      }
      size_t total = std::max<size_t>(1, queue.Size());
      view_.SetConversionBar(static_cast<int>(queue.index.load() * 100 / total));
    } else {
      row->status = std::string(DownloadStatusText(status));
      row->checked = status == DownloadStatus::Downloading;
      view_.SetSelectAll(false);
    }
    view_.RowsChanged();
  }
  if (status != DownloadStatus::Ok && status != DownloadStatus::SkipMissing) return;
  size_t next = queue.index.load() + 1;
  queue.index = next;
  view_.SetDownloadBar(0);
  if (next < queue.Size()) {
    if (!runButtonsEnabled_) SendNextCommand(next);
    return;
  }
  EndRun();
}

// The queue is exhausted: the run is over, so nothing of it may retry or resume later.
void DownloadController::EndRun() {
  view_.SetConversionBar(100);
  StopRun();
  DropRequest();
  SetRunButtons(true);
}

void DownloadController::OnDownloadProgress(int64_t total, int64_t done) {
  if (total == 0) return;
  double ratio = static_cast<double>(done) / static_cast<double>(total);
  view_.SetDownloadBar(static_cast<int>(ratio * kDownloadBarRange));
}

void DownloadController::OnDatalogState(int medium, int64_t freeSpace) {
  std::string_view text = medium >= 0 && medium <= 2 ? kMediaTexts[medium] : kMediaTexts[0];
  view_.SetMedium(std::string(text), std::to_string(freeSpace));
}

void DownloadController::OnDeleteFilesDone() {
  Refresh();
  SetRunButtons(true);
}

void DownloadController::OnConversionDone(const std::string& fileName, bool ok,
                                          const std::string& reason) {
  const std::string baseName = ConversionBaseName(fileName);
  std::string failed(kConvertFailedStatus);
  if (!reason.empty()) failed += ": " + reason;
  for (DownloadRow& row : rows_)
    if (EqualsNoCase(row.fileName, fileName)) row.status = ok ? "OK" : failed;
  view_.SetConversionText(ok ? "->OK " + baseName : "Interrupt Converting " + fileName);
  view_.RowsChanged();
}

bool DownloadController::EndStationIdEdit(const std::string& fileName,
                                          const std::string& editorText) {
  DownloadRow* row = FindRow(fileName);
  if (!row) return false;
  std::string id = TypedStationId(editorText);
  row->stationId = id.empty() ? std::string(kClickToEdit) : id;
  bool linkUp = context_.link->LinkUp();
  std::string command = context_.maps->EditStationId(fileName, id, linkUp);
  if (!command.empty()) context_.link->Send(command);
  view_.RowsChanged();
  return true;
}
