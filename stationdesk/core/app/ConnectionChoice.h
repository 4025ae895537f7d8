#pragma once
// The connection page's choices without its window: the data source, the recording switch and
// Apply, which only records the wanted source and raises its connect request.

#include <functional>
#include <string>
#include <string_view>

class LinkControl;

enum class SourceMode : int { None = 0, Serial = 1, ReplayFile = 2 };

inline constexpr std::string_view kRestartQuestion =
    "This action will restart the current run status, are you sure?";
inline constexpr std::string_view kSelectDemoFileText = "Please select demo file!";
inline constexpr std::string_view kConfigFirstText = "Please first config your setting in Tools!";
inline constexpr std::string_view kValidNextConnectionText = "It will be valid on next connection.";

// What the page shows and asks; the window answers through these.
struct ConnectionDialogs {
  std::function<bool(std::string_view question)> askYesNo;
  std::function<void(std::string_view text)> message;
};

struct ApplyRequest {
  SourceMode mode = SourceMode::None;
  std::string portText;
  std::string baudText;
  std::string replayPath;
};

enum class ApplyOutcome {
  SerialRequested,
  ReplayRequested,
  Declined,
  NoDemoFile,
  NoSource,
  NoPort
};

class ConnectionChoice {
 public:
  ConnectionChoice(LinkControl& links, ConnectionDialogs dialogs);

  ApplyOutcome Apply(const ApplyRequest& request);
  // "ON" / "OFF" of "Save Received Data".
  void SetRecording(bool on);
  // "Serial" turns the recording on, "Demo File" off.
  void ChooseSource(SourceMode mode);
  SourceMode Mode() const { return mode_; }
  void SetMode(SourceMode mode) { mode_ = mode; }

 private:
  LinkControl& links_;
  ConnectionDialogs dialogs_;
  SourceMode mode_ = SourceMode::None;
};
