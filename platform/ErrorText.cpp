#include "platform/ErrorText.h"

#include <cstring>

namespace platform {

std::string ErrorText(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r returns a pointer that may or may not be the buffer.
  return strerror_r(errorNumber, buffer, sizeof buffer);
}

}  // namespace platform
