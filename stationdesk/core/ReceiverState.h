#pragma once
// The receiver state that the link threads fill and the windows read.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ManualResetEvent.h"
#include "platform/ReaderWriterLock.h"
#include "stationdesk/core/SatelliteTables.h"

// The flags shown in the panes' corner check boxes.
struct LogArrivalFlags {
  std::atomic<bool> gpgsv{false};
  std::atomic<bool> rangeb{false};
  std::atomic<bool> gpgga{false};
  std::atomic<bool> gpvtg{false};
  std::atomic<bool> headinga{false};
  std::atomic<bool> headingb{false};
};

// The values the link threads write into the watch panes.
struct WatchPaneValues {
  std::atomic<double> heading{0};
  std::atomic<double> speedKmh{0};
  std::atomic<double> altitude{0};
  std::atomic<double> utcTime{0};
};

// _MAP_TRAC_DATA: one position.
struct MapTrackData {
  double time = 0;
  double latitude = 0;
  double longitude = 0;
  double height = 0;
  int quality = 0;
  double undulation = 0;
  double east = 0;
  double north = 0;
  double up = 0;
};

struct LogConfigEntry {
  std::string trigger;
  float period = 0;
  int kind = 0;
};

// Seconds: a log period beyond it is no period a receiver logs at.
constexpr double kLongestLogPeriod = 1e6;

// A log name maps to its entry, or to none (a lookup of a name that had none).
using PortLogMap = std::map<std::string, std::unique_ptr<LogConfigEntry>>;

enum LogPort : int { PortCom1 = 0, PortCom2 = 1, PortFile = 2, PortUsb = 3 };

// ConfigReadbackMode.
enum ConfigReadbackMode : int { ReadbackNone = 0, ReadbackBase = 1, ReadbackRover = 2 };

struct LogConfigBlock {
  std::string fixedLatitude;
  std::string fixedLongitude;
  std::string fixedHeight;
  std::string logFileMode;
  int positionAveragingOn = 0;
  std::string positionAveragingText;
  std::string antenna;
  std::atomic<int> readbackMode{ReadbackNone};
  std::string logListText;
  std::array<PortLogMap, 4> portLogMaps;  // COM1, COM2, FILE, USB
};

struct PosaveRecord {
  int on = 0;
  float averagingTime = 0;
  float horizontalLimit = 0;
  float verticalLimit = 0;
  int rtk = 0;
};

struct FixedPositionEntry {
  int id = 0;
  std::string latitude;
  std::string longitude;
  std::string height;
};

// lParam of WM_SNR_SIGNAL.
struct SignalObservation {
  int satellite = 0;
  int slot = 0;
  int cn0 = 0;
};

// Reply 0x666B: a 6-byte field and four 32-bit values.
struct WifiSignalRecord {
  std::array<uint8_t, 6> field{};
  std::array<uint32_t, 4> values{};
};

// ReceiverIdentity: the model text first, then two further identity texts.
using ReceiverIdentity = std::array<std::string, 3>;

class ReceiverState {
 public:
  ReceiverState() = default;
  ReceiverState(const ReceiverState&) = delete;
  ReceiverState& operator=(const ReceiverState&) = delete;

  ReceiverIdentity Identity() const;
  void SetIdentity(ReceiverIdentity identity);
  // The receiver has identified itself (its first text is not empty).
  bool Identified() const { return identified_.load(); }

  WifiSignalRecord WifiSignal() const;
  void SetWifiSignal(const WifiSignalRecord& record);

  // ReceiverStateLock: exclusive for the data thread's changes of the port log maps, the log-file
  // mode and the receiver-file maps.
  platform::ReaderWriterLock receiverStateLock;
  LogArrivalFlags arrivals;
  WatchPaneValues panes;
  std::atomic<bool> memoryDumpActive{false};
  std::atomic<bool> averagingRequested{false};
  std::atomic<int> averagingIdleCycles{0};
  platform::ManualResetEvent delFixPosEchoEvent;
  // theReceivedLogConfig.
  LogConfigBlock receivedLogConfig;
  // The data thread's current position, solution record and satellite tables.
  MapTrackData currentPosition;
  NmeaSolution solution;
  SatelliteTables satellites;

 private:
  mutable std::mutex mutex_;
  ReceiverIdentity identity_;
  std::atomic<bool> identified_{false};
  WifiSignalRecord wifiSignal_;
};
