#pragma once
// The live map settings the preferences change while the program runs (the GCJ-02 mode lives
// with the offsets).

#include <atomic>

struct MapOptions {
  // GOOGLEURL: 1 the international site's page, 0 the China site's.
  std::atomic<int> internationalMap{1};
  // BAIDUOPT "true": the Baidu page gets GCJ-02, not BD-09.
  std::atomic<bool> skipBd09{false};
};
