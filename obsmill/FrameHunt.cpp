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
  // Straight from the stream's buffer: a stream read per byte costs more than the whole test.
  std::streambuf* buffer = in.good() ? in.rdbuf() : nullptr;
  if (!buffer) {
    in.setstate(std::ios::eofbit | std::ios::failbit);
    return -2;
  }
  for (int i = 0; i < kHuntLimit; ++i) {
    int byte = 0;
    try {
      byte = buffer->sbumpc();
    } catch (...) {
      // As the stream's own reads do: a failing file (a folder, a read error) marks it bad.
      in.setstate(std::ios::badbit);
      return -2;
    }
    if (byte == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      return -2;
    }
    for (size_t k = 0; k + 1 < width; ++k) window[k] = window[k + 1];
    window[width - 1] = static_cast<uint8_t>(byte);
    if (window[width - 1] == sync[width - 1] &&
        std::equal(sync.begin(), sync.begin() + width, window.begin())) {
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

std::streampos FrameStartBehind(std::istream& in, size_t syncBytes) {
  const std::streampos now = in.tellg();
  if (now == std::streampos(-1)) return now;
  return now - static_cast<std::streamoff>(syncBytes);
}

bool HuntAgainAfter(std::istream& in, std::streampos frameStart) {
  if (frameStart == std::streampos(-1)) return false;
  in.clear();
  in.seekg(frameStart + std::streamoff(1));
  return in.good();
}
