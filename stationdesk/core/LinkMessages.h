#pragma once
// Message numbers and wParam values that carry receiver state from the link threads to the
// windows and to the file-writer thread.

#include <cstddef>
#include <cstdint>

enum LinkMessageId : unsigned {
  WM_POSITION_UPDATE = 1912,
  WM_SATELLITES_UPDATE = 1913,
  WM_SNR_GSV_UPDATE = 1914,
  WM_OUTPUT_TEXT = 1915,
  WM_LINK_STATUS = 1916,
  WM_TRACK_POINT = 1917,
  WM_BINARY_REPLY_DATA = 1918,
  WM_TRACK_CLEAR = 1919,
  WM_MAP_CLEAR = 1920,
  WM_TRACK_SET_UNIT = 1921,
  WM_BINARY_REPLY_RESULT = 1922,
  WM_ASK_ENABLE_GGA = 1924,
  WM_SNR_SIGNAL = 1925,
  WM_SNR_RESET = 1926,
  WM_FILE_LIST_ENTRY = 1927,
  WM_DOWNLOAD_STATUS = 1928,
  WM_DATALOG_STATE = 1929,
  WM_DOWNLOAD_PROGRESS = 1930,
  WM_DELETE_FILES_DONE = 1931,
  WM_UNDULATION_REPLY = 1932,
  WM_FIXPOS_ENTRY = 1933,
  WM_DELFIXPOS_PROGRESS = 1934,
  WM_DELFIXPOS_DONE = 1935,
  WM_MAP_MARK_POINT = 1936,
  WM_MAP_CLEAR_MARKS = 1937,
  WM_POSAVE_REPLY = 1938,
  WM_LINK_CONNECTED = 1939,
  WM_CONFIG_REPLIES_PARSED = 1940,
  WM_FILE_ALIAS_UPDATE = 1941,
  WM_LIST_EDIT_DONE = 1942,
  // The writer ended the run at the last queued file; wParam: the run's number.
  WM_DOWNLOAD_RUN_ENDED = 1944,
};

// Thread messages of the file-writer thread.
enum WriterMessageId : unsigned {
  WM_WRITER_QUIT = 151,
  WM_WRITER_CLOSE_FILES = 152,
  WM_WRITER_DATA = 153,
  WM_WRITER_FLUSH = 154,
  WM_DOWNLOAD_BEGIN = 155,
  WM_DOWNLOAD_END = 156,
  WM_DOWNLOAD_INTERRUPT = 157,
  WM_DOWNLOAD_BLOCK = 158,
  WM_DOWNLOAD_RETRY = 159,
  WM_DOWNLOAD_STOP_ECHO = 256,
  WM_DOWNLOAD_FILE_MISSING = 257,
  // From the window, in the order it acts: a run started (wParam: the steady time), a run
  // stopped, a download command sent (wParam: the steady time; the command), the run's
  // command given up, so nothing of it retries or resumes.
  WM_DOWNLOAD_RUN_START = 258,
  WM_DOWNLOAD_RUN_STOP = 259,
  WM_DOWNLOAD_REQUEST_SENT = 260,
  WM_DOWNLOAD_REQUEST_DROPPED = 261,
  // The watchdog's tick (wParam: the steady time); the writer decides on a retry.
  WM_DOWNLOAD_WATCHDOG = 262,
};

// wParam of WM_OUTPUT_TEXT.
enum class OutputKind : int {
  ConsoleKept = 0,
  TrackInfoKept = 1,
  LogKept = 2,
  TrackInfo = 4,
  Console = 10,
  Log = 12,
  EllipsisMark = 20,
};

// wParam of WM_LINK_STATUS.
enum class LinkStatusField : int {
  StatusText = -1,
  Link = 0,
  SatellitesInUse = 1,
  SolutionQuality = 2,
};

// RecordKind: the record kinds of WM_WRITER_DATA, and the bits of OUTPUT_TYPE.
enum RecordKind : unsigned {
  RecordLogLine = 1,
  RecordBinaryFrame = 2,
  RecordNmea = 4,
  RecordRaw = 8,
  RecordPassThrough = 16,
};

// wParam of WM_WRITER_DATA: the length in the upper 16 bits, the kind in the lower.
constexpr int64_t WriterDataParam(size_t length, RecordKind kind) {
  return static_cast<int64_t>((static_cast<uint32_t>(length) << 16) | kind);
}

// The windows that receive link messages. The window layer maps each to its window.
enum class LinkTarget : uint8_t {
  MainFrame,
  Writer,
  PageNetwork,
  SettingDialog,
  SignalView,
  SkyView,
  MapView,
  TrajectoryView,
  BaseNetwork,
  BaseMode,
  RoverDlg,
  WizardPosition,
  DownloadWindow,
};

// The watch panes that the link threads ask to be repainted.
enum class WatchPane : uint8_t {
  SkyPlot,
  SignalStrength,
  Heading,
  Speed,
  Altitude,
  Clock,
  Trajectory,
};
