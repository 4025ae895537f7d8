#pragma once
// The download window's logic without the window: the file list and its order, the queue of a
// run, stop, typed downloads, the statuses that advance the queue, deletion and the station-id
// edit. The window binds its controls to it.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "stationdesk/core/download/DownloadContext.h"
#include "stationdesk/core/download/DownloadStatus.h"
#include "stationdesk/core/download/ReceiverFileEntry.h"

inline constexpr std::string_view kClickToEdit = "[Click To Edit]";
inline constexpr std::string_view kSelectItemText = "Please select item!";
inline constexpr std::string_view kStopDownloadFirstText = "Please first stop the downloading!";
inline constexpr std::string_view kWaitDeleteText = "Please wait for finish delete. ";
// A downloaded file of a kind that Obsmill does not convert.
inline constexpr std::string_view kNotConvertedStatus = "OK (no RINEX for this kind)";
inline constexpr std::string_view kConvertFailedStatus = "RINEX Convert NG";

struct DownloadRow {
  std::string fileName;
  std::string utcTime;
  std::string size;
  std::string index;
  std::string status;
  std::string stationId{kClickToEdit};
  bool checked = false;
  uint32_t itemData = 0;
};

// What the logic asks of its window.
class IDownloadView {
 public:
  virtual ~IDownloadView() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The rows, their ticks or their texts changed.
  virtual void RowsChanged() = 0;
  // "Download" and "deletefile".
  virtual void SetRunButtonsEnabled(bool enabled) = 0;
  virtual void SetSelectAll(bool ticked) = 0;
  virtual void SetDownloadBar(int position) = 0;
  virtual void SetConversionBar(int position) = 0;
  virtual void SetConversionText(const std::string& text) = 0;
  virtual void SetMedium(const std::string& medium, const std::string& freeSpace) = 0;
  virtual bool AutoRinex() const = 0;
  virtual void RequestConversion(const std::string& path) = 0;
  virtual void StartDeletion(std::vector<std::string> receiverNames) = 0;
};

class DownloadController {
 public:
  static constexpr int kDownloadBarRange = 10000;

  DownloadController(DownloadContext context, IDownloadView& view, std::atomic<bool>& deleteIdle);

  const std::vector<DownloadRow>& Rows() const { return rows_; }
  std::vector<DownloadRow>& MutableRows() { return rows_; }
  bool RunButtonsEnabled() const { return runButtonsEnabled_; }
  // The window's own knowledge of its run: started and not yet stopped, ended with its queue
  // or ended by the writer at the last file.
  bool RunActive() const;

  void Refresh();
  void OnDownloadClicked();
  void StartDownload();
  void StopDownload(bool fromButton);
  // A typed "downloadfile name [offset]"; -1 when no row matched and the line is to be sent.
  int DownloadByName(const std::string& rest);
  void SelectAll(bool ticked);
  void OnDeleteClicked();
  // "Continue Download" of the partial-file view with the ticked partial names; true when the
  // run started and the view closes.
  bool ContinueDownload(const std::vector<std::string>& partialNames, bool viewListEmpty);
  // The partial-file view's delete of these files: refused (and said) while one of them is the
  // partial of the download that runs, which the writer renames as its blocks come.
  bool RefusesPartialDelete(const std::vector<std::string>& partialNames);

  void OnFileListEntry(int index, const ReceiverFileEntry& entry);
  void OnFileAliasUpdate(int kind, const std::string& receiverName, const std::string& value);
  void OnDownloadStatus(DownloadStatus status, const std::string& text);
  void OnDownloadProgress(int64_t total, int64_t done);
  void OnDatalogState(int medium, int64_t freeSpace);
  void OnDeleteFilesDone();
  // The conversion of base name B ended; a failed one's row says why when the reason is known.
  // fileName: the downloaded file's name, as the conversion was asked for.
  void OnConversionDone(const std::string& fileName, bool ok, const std::string& reason = {});
  // The writer ended run `run`: at the last queued file (Logfetcher) or with the link.
  void OnRunEnded(uint32_t run);

  // Ends a station-id edit of the row with that file name; false when the row is gone (the
  // list was emptied or refilled meanwhile).
  bool EndStationIdEdit(const std::string& fileName, const std::string& editorText);

 private:
  void SortRows();
  DownloadRow* FindRow(const std::string& fileName);
  std::string DisplayName(const std::string& receiverName) const;
  void SendNextCommand(size_t queueIndex);
  void SetRunButtons(bool enabled);
  void EndRun();
  // What the window does to the run goes to the writer, which owns it, in the order done.
  void StartRun();
  void StopRun();
  void DropRequest();
  bool PostToWriter(unsigned id, int64_t wParam = 0, std::string command = {});
  int64_t Now() const;

  DownloadContext context_;
  IDownloadView& view_;
  std::atomic<bool>& deleteIdle_;
  std::vector<DownloadRow> rows_;
  // The commands carry each file's offset (a typed or continued download).
  bool resumeMode_ = false;
  bool runButtonsEnabled_ = true;
  // The runs whose start the writer took, counted as the writer counts them.
  uint32_t runsStarted_ = 0;
};
