#include "tests/tools/PtyClient.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PtyClient::PtyClient(const std::string& path, speed_t speed) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, speed);
    ::tcsetattr(fd_, TCSANOW, &tio);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool PtyClient::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PtyClient::ReadSome(std::string& into, std::chrono::milliseconds wait) {
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<size_t>(n));
    return n > 0 || (pfd.revents & (POLLHUP | POLLERR)) == 0;
}

std::string PtyClient::ReadUntil(std::string_view text, std::chrono::milliseconds timeout) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        if (!ReadSome(got, std::chrono::milliseconds(10))) break;
    return got;
}

std::string PtyClient::ReadCount(size_t count, std::chrono::milliseconds timeout) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count && std::chrono::steady_clock::now() < end)
        if (!ReadSome(got, std::chrono::milliseconds(10))) break;
    return got;
}

bool PtyClient::SeesDeviceEnd(std::chrono::milliseconds timeout) {
    std::string ignored;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
        if (!ReadSome(ignored, std::chrono::milliseconds(10))) return true;
    return false;
}
