#pragma once
// Epochs of a stream whose messages may come out of order (RTCM 3, CMR): each message's
// observations join the epoch of their time, whatever came between, and an epoch is let go
// only once the stream has moved on by the hold time. A message for an epoch already let go
// cannot be written any more: it is counted, not merged.

#include "obsmill/ObsTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class EpochReorderBuffer {
 public:
  using Sink = std::function<void(const ObsEpoch& epoch, int week)>;

  // holdSeconds: how far the stream must move past an epoch before it is let go.
  explicit EpochReorderBuffer(double holdSeconds) : holdSeconds_(holdSeconds) {}

  // The observations of one message (with what the decoder already held of their epoch) at
  // the epoch time and week. False when their epoch was already let go.
  bool Add(const ObsEpoch& epoch, int week);
  // Lets go, oldest first, every epoch the stream has moved past by the hold time.
  void ReleaseSettled(const Sink& sink);
  // Lets go of every held epoch, oldest first (the end of the source).
  void ReleaseAll(const Sink& sink);
  bool Empty() const { return held_.empty(); }

 private:
  struct Held {
    int week = 0;
    std::unique_ptr<ObsEpoch> epoch;
  };
  using Key = int64_t;  // milliseconds since the GPS origin

  std::map<Key, Held>::iterator Find(Key key);
  void Release(std::map<Key, Held>::iterator it, const Sink& sink);

  double holdSeconds_;
  std::map<Key, Held> held_;
  bool anyReleased_ = false;
  Key lastReleased_ = 0;
};

// Puts the entries of one record into another of the same satellite: an entry of the same
// signal code is replaced, any other takes a free entry (its own index when free).
void MergeObservation(SatObservation& into, const SatObservation& from);
