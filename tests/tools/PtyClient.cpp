/*
 * Reads the port in short slices, so that a wait overruns its deadline by about one slice at most.
 * ReadSome adds one slice to the caller's text and tells whether the port still works; the public
 * reads repeat it against a steady clock and differ in what ends the loop.
 */
#include "tests/tools/PtyClient.h"

#include <cstdint>

namespace {

constexpr int kReadSliceMs = 10;
constexpr int kWriteTimeoutMs = 1000;

}  // namespace

PtyClient::PtyClient(const std::string& path, int baud) {
  port_.Open(path, baud);
}

bool PtyClient::Write(std::string_view bytes) {
  const auto result =
      port_.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kWriteTimeoutMs);
  // A write cut short counts as failed, even if the port reports no error.
  return result.status == platform::SerialPort::Status::Ok && result.count == bytes.size();
}

bool PtyClient::ReadSome(std::string& into) {
  uint8_t buffer[4096];
  const auto result = port_.Read(buffer, sizeof buffer, kReadSliceMs);
  // Added before the status is looked at, so bytes that came with a failing read are kept.
  into.append(reinterpret_cast<const char*>(buffer), result.count);
  return result.status == platform::SerialPort::Status::Ok ||
         result.status == platform::SerialPort::Status::TimedOut;
}

std::string PtyClient::ReadUntil(std::string_view text, std::chrono::milliseconds timeout) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
    if (!ReadSome(got)) break;
  // May hold more than was waited for, since a slice is added whole.
  return got;
}

std::string PtyClient::ReadCount(size_t count, std::chrono::milliseconds timeout) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (got.size() < count && std::chrono::steady_clock::now() < end)
    if (!ReadSome(got)) break;
  return got;
}

bool PtyClient::SeesDeviceEnd(std::chrono::milliseconds timeout) {
  std::string ignored;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end)
    if (!ReadSome(ignored)) return true;
  return false;
}
