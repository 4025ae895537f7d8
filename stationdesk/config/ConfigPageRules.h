#pragma once
// The rules of the RTK and NETWORK pages that need no window: which builds and receivers get the
// two tabs, where a configuration frame may go, and the busy wait of their binary commands.

#include <cstdint>
#include <string>
#include <string_view>

// The model this build is for, and the one that has the RTK and NETWORK tabs.
inline constexpr std::string_view kBuiltInModel = "230";
inline constexpr std::string_view kConfigTabsModel = "210";

bool ConfigTabsBuilt(std::string_view builtInModel);
// The receiver's model text (compared on an upper-cased copy) must name a KR210, over a serial
// link.
bool ConfigTabAllowed(bool serialLinkUp, std::string_view receiverModel);
inline constexpr const char* kConfigTabRefused = "This Feature is reserved for Zelmor KR210!";

// A configuration frame goes to the receiver over the serial link only: a replay is a recording
// of the user's and takes nothing.
enum class FrameRoute { Serial, NoLink };
FrameRoute ChooseFrameRoute(bool serialLinkUp);

// The busy counter of a page's binary command: set when a command that expects a reply is sent,
// given up after timeoutTicks ticks of the page's timer.
class CommandWait {
 public:
  explicit CommandWait(int timeoutTicks) : timeoutTicks_(timeoutTicks) {}

  bool Busy() const { return busy_ != 0; }
  uint16_t Pending() const { return pending_; }
  void Start(uint16_t id) {
    busy_ = 1;
    pending_ = id;
  }
  void Clear() {
    busy_ = 0;
    pending_ = 0;
  }
  // A reply to id ends the wait only when id is the command waited for.
  bool Answer(uint16_t id);
  // True when this tick gives the wait up.
  bool Tick();

 private:
  int timeoutTicks_;
  int busy_ = 0;
  uint16_t pending_ = 0;
};

inline constexpr int kRtkReplyTicks = 11;  // of 200 ms
inline constexpr int kWifiReplyTicks = 4;  // of 1000 ms
inline constexpr const char* kNoResponse = "No response ,check connection and try again";
// The RTK page's wait given up: the receiver may yet apply what it was sent, so, as the base and
// rover dialogs say, nothing is confirmed and the page is to be read back.
// A Save while the page shows no configuration read from the receiver (none yet, or the last
// read or factory reset went unanswered): the whole configuration would go out as the page holds
// it, over settings no one saw.
inline constexpr const char* kRtkNotRead =
    "The receiver's settings have not been read: press Refresh, and Save once they are shown.";
inline constexpr const char* kRtkNoAnswer =
    "The receiver did not answer: nothing was confirmed. Read it back with Refresh.";

// What the RTK page makes of a result reply: the text to show (may be empty) and whether the
// wait ends. A successful factory reset keeps waiting for its data reply, with the time-out
// still running.
struct RtkResultOutcome {
  std::string text;
  bool endsWait = false;
};
RtkResultOutcome RtkResult(uint16_t id, bool success);
