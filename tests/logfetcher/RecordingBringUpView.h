#pragma once
// A bring-up view for tests: records the progress texts, the boxes (answering each with one
// scripted answer), the busy state and the download window's showings.

#include <string>
#include <vector>

#include "logfetcher/IBringUpView.h"
#include "platform/MessageBox.h"

struct RecordingBringUpView : IBringUpView {
  std::vector<std::string> progress;
  std::vector<std::string> boxes;
  std::vector<std::string> captions;
  std::vector<unsigned> types;
  int answer = platform::IDOK;
  bool busy = false;
  int windowShown = 0;
  int refreshes = 0;
  int windowHidden = 0;
  int dots = 0;

  void ShowProgress(const std::string& text) override { progress.push_back(text); }
  void AppendProgressDot() override { ++dots; }
  void SetBusy(bool on) override { busy = on; }
  void ShowDownloadWindow(bool refresh) override {
    ++windowShown;
    refreshes += refresh;
  }
  void HideDownloadWindow() override { ++windowHidden; }
  int Message(const std::string& text, const std::string& caption, unsigned type) override {
    boxes.push_back(text);
    captions.push_back(caption);
    types.push_back(type);
    return answer;
  }
};
