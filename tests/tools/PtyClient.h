#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <termios.h>

// The program side of a simulated link in tests: the slave of the pseudo-terminal opened as a
// plain raw serial port.
class PtyClient {
public:
    explicit PtyClient(const std::string& path, speed_t speed = B115200);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Write(std::string_view bytes);
    // Reads until `text` has arrived or the time is up; returns everything read.
    std::string ReadUntil(std::string_view text, std::chrono::milliseconds timeout);
    // Reads until `count` bytes have arrived or the time is up.
    std::string ReadCount(size_t count, std::chrono::milliseconds timeout);
    // True when the device reports its end (a read error or end of file) within the time.
    bool SeesDeviceEnd(std::chrono::milliseconds timeout);

private:
    // One poll and read; false on the device's end.
    bool ReadSome(std::string& into, std::chrono::milliseconds wait);

    int fd_ = -1;
};
