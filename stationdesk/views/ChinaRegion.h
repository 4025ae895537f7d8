#pragma once
// The mainland China region of the map offsets: a polygon of 146 vertices in hundredths of a
// degree, tested with the even-odd rule on integer points. Start-up creates it once; until then
// the automatic offset mode counts every point of the coarse box as inside.

#include <array>
#include <cstdint>

class ChinaRegion {
 public:
  struct Vertex {
    int32_t x;  // longitude * 100
    int32_t y;  // latitude * 100
  };
  static constexpr std::size_t kVertexCount = 146;
  static const std::array<Vertex, kVertexCount> kVertices;

  // Even-odd: inside when a ray from the point crosses the outline an odd number of times.
  // Points on the outline may count either way.
  bool Contains(int32_t x, int32_t y) const;
};

// Creates the process's region (a second call keeps the first).
void CreateChinaRegion();
// The process's region, or null before CreateChinaRegion.
const ChinaRegion* TheChinaRegion();
