#include "obsmill/FrameHunt.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHuntLimit = 4096;

}  // namespace

bool ReadExactly(std::istream& in, uint8_t* into, size_t count) {
  in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  return static_cast<size_t>(in.gcount()) == count;
}

int HuntSync(InputDecoderState& state, std::istream& in, std::span<const uint8_t> sync) {
  auto& window = state.syncWindow;
  const size_t width = std::min(sync.size(), window.size());
  for (int i = 0; i < kHuntLimit; ++i) {
    const int byte = in.get();
    if (byte == std::char_traits<char>::eof()) return -2;
    std::copy(window.begin() + 1, window.begin() + width, window.begin());
    window[width - 1] = static_cast<uint8_t>(byte);
    if (std::equal(sync.begin(), sync.begin() + width, window.begin())) {
      window.fill(0);
      return 0;
    }
  }
  return 1;
}

void ResyncAfterStartByte(InputDecoderState& state, uint8_t startByte) {
  const uint8_t* begin = state.frame.data();
  const auto* found = static_cast<const uint8_t*>(
      std::memchr(begin + 1, startByte, state.readerPhase > 1 ? state.readerPhase - 1u : 0u));
  if (!found) {
    state.readerPhase = 0;
    return;
  }
  const auto offset = static_cast<uint16_t>(found - begin);
  std::memmove(state.frame.data(), found, state.readerPhase - offset);
  state.readerPhase = static_cast<uint16_t>(state.readerPhase - offset);
}

void KeepBytesAfterFrame(InputDecoderState& state, unsigned frameBytes, uint8_t startByte) {
  const unsigned rest = state.readerPhase - frameBytes;
  const uint8_t* begin = state.frame.data() + frameBytes;
  const auto* found = static_cast<const uint8_t*>(std::memchr(begin, startByte, rest));
  const unsigned keep = found ? static_cast<unsigned>(begin + rest - found) : 0;
  if (keep > 0) std::memmove(state.frame.data(), found, keep);
  state.readerPhase = static_cast<uint16_t>(keep);
}
