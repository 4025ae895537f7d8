#pragma once
// The receiver simulator on its pseudo-terminal, answering only at its own rate and switching it
// on command, as the bring-up meets a real receiver.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/simulator/BaudSwitchHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

inline void StartBaudSwitchingReceiver(simulator::ReceiverSimulator& sim, int baud,
                                       const std::string& port,
                                       std::shared_ptr<simulator::BaudSwitchHandler>& receiver) {
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  sim.SetPacing(false);
  sim.SetRequireMatchingBaud(true);
  sim.SetBaud(baud);
  receiver = std::make_shared<simulator::BaudSwitchHandler>(baud, port);
  sim.AddHandler(receiver);
}
