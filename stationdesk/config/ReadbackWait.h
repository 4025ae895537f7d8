#pragma once
// The base and rover dialogs' wait for the end of their read-back: the time-out that gives the
// dialog back, with a word, when the last reply never comes; the wait cursor and the disabled
// Config&Save while a save's read-back is out; and whether what the dialog shows still stands for
// the receiver's settings.

#include <wx/dialog.h>
#include <wx/timer.h>

struct ConfigSaveResult;

class ReadbackWait {
 public:
  // A read-back whose last reply never comes gives the dialog back after this long, saying so.
  static constexpr int kTimeoutMs = 5000;

  // saveButton: the id of the dialog's Config&Save.
  ReadbackWait(wxDialog& dialog, int saveButton);

  // A read-back went out: its time-out runs, and the dialog shows what was read before it.
  void Started();
  // A Config&Save's outcome: a refusal or a failure is shown; a text that went out with its
  // read-back makes the dialog wait, with the wait cursor, and its notice is shown. True when
  // it went out.
  bool TakeSaveResult(const ConfigSaveResult& result);
  // WM_CONFIG_REPLIES_PARSED: the dialog shows the receiver's settings again.
  void Completed();
  // The link came up again, perhaps to another receiver.
  void MarkUnread() { read_ = false; }

  bool Waiting() const { return waiting_; }
  bool SettingsRead() const { return read_; }

 private:
  void EndWait();
  void OnTimeout();

  wxDialog& dialog_;
  int saveButton_;
  wxTimer timer_;
  bool waiting_ = false;
  bool read_ = true;
};
