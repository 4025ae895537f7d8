#pragma once
// What the configuration dialogs work on: the shared receiver state, the log maps they showed with
// the user's choice made from them (theEditedLogConfig), the sender of their command texts and the
// link sink that routes the data thread's messages to them.

#include <wx/toplevel.h>

#include <functional>

#include "platform/Clock.h"
#include "stationdesk/config/LogConfigModel.h"

class IConfigSender;
class ReceiverState;
class WxLinkSink;

struct ConfigDialogContext {
  ReceiverState& state;
  LogConfigChoice& logs;
  IConfigSender& sender;
  WxLinkSink& sink;
  // The time the averaging and history entries are stamped with.
  const platform::Clock& clock;
  // Where the base and rover dialogs open, set by the window that owns the Config dialog; unset,
  // they show where the toolkit puts them.
  std::function<void(wxTopLevelWindow&)> showModeDialog;
};

inline void ShowModeDialog(ConfigDialogContext& context, wxTopLevelWindow& dialog) {
  if (context.showModeDialog) {
    context.showModeDialog(dialog);
  } else {
    dialog.Show();
  }
}

// Reload and finished flags of a message page, per port index.
struct MessagePageFlags {
  static constexpr size_t kSlots = 5;
  std::array<bool, kSlots> reload{};
  std::array<bool, kSlots> finished{};
  void Reset() {
    reload.fill(true);
    finished.fill(false);
  }
};
