#pragma once
// wParam of WM_DOWNLOAD_STATUS and the texts the download list shows for it.

#include <string_view>

enum class DownloadStatus : int {
  Ok = 0,
  Failed = 1,
  TryAgain = 2,
  SkipMissing = 3,
  Downloading = 4,
};

std::string_view DownloadStatusText(DownloadStatus status);
