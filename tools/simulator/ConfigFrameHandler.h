#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/simulator/CommandHandler.h"

namespace simulator {

// The receiver's binary configuration and Wi-Fi commands: identity (0x6668), the RTK
// configuration it stores and returns (0x6666 SetConfig, 0x6667 GetConfig, 0x666C FactoryReset,
// 0x666D Restart) and its Wi-Fi client (0x6669 scan, 0x666A connect, 0x666B status,
// 0x666E disconnect), each answered with a result frame and, where the receiver has data, a data
// frame. Switches leave replies out, send them late or send counts and lengths that overrun their
// fields.
class ConfigFrameHandler : public CommandHandler {
 public:
  enum class Mode { Normal, NoReply, Oversize };

  ConfigFrameHandler();

  bool OnFrame(std::string_view frame, SimulatorLink& link) override;

  // For tests; usable from any thread.
  void SetModel(std::string model);
  void SetMode(Mode mode);
  void SetReplyDelay(std::chrono::milliseconds delay);
  // Leaves out the data reply that follows a successful FactoryReset result.
  void SetFactoryResetData(bool on);
  // The stored configuration payload (the SetConfig layout).
  std::vector<uint8_t> ConfigPayload() const;
  std::vector<uint8_t> LastConnectPayload() const;
  std::vector<uint16_t> ReceivedIds() const;

  // The configuration a factory reset restores: Rover, GPS+GLONASS+BeiDou, 10 degrees, a
  // position, no streams, GGA at 1 Hz.
  static std::vector<uint8_t> FactoryPayload();

 private:
  void Reply(SimulatorLink& link, std::string bytes);

  mutable std::mutex mutex_;
  std::string model_ = "KR210";
  Mode mode_ = Mode::Normal;
  std::chrono::milliseconds delay_{0};
  bool factoryResetData_ = true;
  std::vector<uint8_t> config_;
  std::vector<uint8_t> lastConnect_;
  std::vector<uint16_t> received_;
  bool connected_ = false;
};

// A data reply in the 10-byte form, and a result reply (header length 1, status at byte 10).
std::string DataFrame(uint16_t id, const std::vector<uint8_t>& payload);
std::string ResultFrame(uint16_t id, uint8_t status);

}  // namespace simulator
