#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tools/simulator/CommandHandler.h"

namespace simulator {

// The receiver's configuration commands with their read-back replies: a log table per port that
// "log", "unlog" and "saveconfig" change and "log loglist" lists; the fixed position, position
// averaging, antenna height and recording mode ("fix", "posave", "THISANTENNASET" and their logs);
// the stored base positions ("listfixpos", "addfixpos", "delfixpos", "fixposrange"); and a GGA
// stream around a set point while GPGGA is logged on COM1, with settable noise and outliers.
class ConfigCommandHandler : public CommandHandler {
 public:
  struct LogEntry {
    std::string trigger;  // as the receiver lists it: ONTIME, ONCHANGED, ONMARK
    double period = 0;
  };
  struct StoredPosition {
    std::string latitude, longitude, height;
  };
  struct GgaSettings {
    double latitude = 22.5, longitude = 113.25, height = 50, undulation = -5;
    double noiseMetres = 0;
    int outlierEvery = 0;  // every n-th fix 40 m east; 0: none
    std::chrono::milliseconds interval{1000};
    int quality = 1;
  };

  ConfigCommandHandler();

  bool OnCommand(const std::string& command, SimulatorLink& link) override;
  void OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) override;

  // For tests; usable from any thread.
  // Port "COM1", "COM2", "USB" or "FILE".
  void SetLog(const std::string& port, const std::string& name, const std::string& trigger,
              double period);
  std::map<std::string, LogEntry> Logs(const std::string& port) const;
  std::string FixedPosition() const;  // "POSITION lat lng h" or "NONE"
  std::string AntennaHeight() const;
  bool PosaveOn() const;
  int SaveCount() const;
  void SetRecordingMode(std::string mode);
  std::map<int, StoredPosition> StoredPositions() const;
  // The link now goes to another receiver, fresh from the factory: no logs, no fixed position,
  // no averaging, antenna height 0.
  void ResetToFactory();
  // Leaves the "#LOGFILEA," reply out, so a read-back never ends.
  void SetAnswerLogFile(bool on);
  // Leaves out the replies of "listfixpos" and "log posavea", so the stored-position list's
  // refresh never comes.
  void SetAnswerStoredPositions(bool on);
  // Sends the "#LOGFILEA," reply this long after its command, so a read-back ends late.
  void SetLogFileDelay(std::chrono::milliseconds delay);

 private:
  bool HandleLog(const std::vector<std::string>& words, SimulatorLink& link);
  bool HandleQuery(const std::string& name, SimulatorLink& link);
  void SendLogList(SimulatorLink& link);
  void SendStoredPositions(SimulatorLink& link);
  std::string GgaSentence();

  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, LogEntry>> logs_;  // port word, upper case
  std::string fixType_ = "NONE";
  std::string fixLatitude_ = "0", fixLongitude_ = "0", fixHeight_ = "0";
  bool posaveOn_ = false;
  std::string posaveTime_ = "0", posaveHorizontal_ = "0", posaveVertical_ = "0";
  std::string antennaHeight_ = "0.0000";
  std::string recordingMode_ = "MANUAL";
  int saveCount_ = 0;
  bool answerLogFile_ = true;
  bool answerStoredPositions_ = true;
  std::chrono::milliseconds logFileDelay_{0};
  std::vector<std::chrono::steady_clock::time_point> logFileDue_;
  std::map<int, StoredPosition> stored_;
  int nextStoredId_ = 1;
  int range_ = 30;
  GgaSettings gga_;
  std::chrono::steady_clock::time_point nextGga_{};
  int ggaCount_ = 0;
  std::mt19937 random_{11};
};

}  // namespace simulator
