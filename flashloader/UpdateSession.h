#pragma once
// What the application object holds for the whole run and both wizard pages share.

#include <cstdint>
#include <string>

namespace flashloader {

struct UpdateSession {
  std::string filePath;
  uint16_t fileSizeKb = 0;
  std::string portName;
  int baud = 0;
  int firstScanIndex = 0;
};

// Wizard buttons that a page enables.
enum WizardButton : unsigned {
  kWizardBack = 1,
  kWizardNext = 2,
  kWizardFinish = 4,
  kWizardCancel = 8,
};

}  // namespace flashloader
