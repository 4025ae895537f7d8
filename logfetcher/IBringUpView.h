#pragma once
// What the bring-up shows in the main dialog.

#include <string>

class IBringUpView {
 public:
  virtual ~IBringUpView() = default;
  // Replaces the text of the progress field.
  virtual void ShowProgress(const std::string& text) = 0;
  // One more "." in the progress field.
  virtual void AppendProgressDot() = 0;
  // Busy: the wait cursor, and Start disabled.
  virtual void SetBusy(bool busy) = 0;
  virtual void ShowDownloadWindow(bool refresh) = 0;
  virtual void HideDownloadWindow() = 0;
  // A box with the program's title when the caption is empty; returns the button pressed.
  virtual int Message(const std::string& text, const std::string& caption, unsigned type) = 0;
};
