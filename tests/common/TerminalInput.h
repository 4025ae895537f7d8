#pragma once
// What a terminal holds for its reader, seen through a second opening of it: for tests that
// must know bytes have reached a port, or have been dropped from it, before going on.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

inline std::size_t BytesWaitingAt(const std::string& terminal) {
  const int fd = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) != 0) count = 0;
  ::close(fd);
  return static_cast<std::size_t>(count);
}
