#pragma once
// The simulator's boot loader on a pseudo-terminal, at the rate a receiver runs before an
// update, and an update file of 5000 known bytes.

#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ReceiverSimulator.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

struct BootLoaderRig {
  explicit BootLoaderRig(
      const std::filesystem::path& folder,
      simulator::BootLoaderMode::Verdict verdict = simulator::BootLoaderMode::Verdict::Success)
      : file(folder / "update.bin") {
    simulator::BootLoaderMode::Options options;
    options.normalBaud = 115200;
    options.verdict = verdict;
    bootLoader = std::make_shared<simulator::BootLoaderMode>(options);
    sim.AddHandler(bootLoader);
    bootLoader->Install(sim);
    sim.SetRequireMatchingBaud(true);
    std::ofstream(file, std::ios::binary) << Contents();
  }

  static std::string Contents() { return std::string(5000, '\x5A'); }
  bool Received() const { return bootLoader->ReceivedFile().substr(0, 5000) == Contents(); }

  std::shared_ptr<simulator::BootLoaderMode> bootLoader;
  simulator::ReceiverSimulator sim;
  std::filesystem::path file;
};
