#pragma once

#include <Vex/Types.h>

#include <cstddef>
#include <vector>

namespace Vex {

// The source windows a diff can refer to: for every distinct run of
// `windowSize` bytes that starts at a position i with i + windowSize < size
// (so the window ending exactly at the end of the source is left out), the
// lowest such i.
//
// Windows are hashed with a rolling hash into a table of (tag, position)
// slots, cut into regions of about half a megabyte that are filled one after
// the other, so that the table is written almost in order. Building never
// compares bytes: two windows with the same hash and tag share a slot, which
// keeps the lower position. Every answer is confirmed by comparing bytes, and
// when the slot turns out to hold another window the source is searched
// directly, so the answers depend only on the bytes, never on the hash or on
// the number of threads that built the index.
//
// Memory: 8 bytes per slot, about 1.4 slots per distinct window (an
// executable has one distinct window for every 1.4 to 1.8 positions). The
// source must outlive the index.
class DiffIndex {
public:
  static constexpr uint kNone = 0xFFFFFFFFu;

  // threads: 0 takes one per processor the process may run on. tagBits (1 to 32) narrows the
  // tags so that tests can make slots shared by different windows common. distinctWindows: the
  // number of distinct windows to size the table for first, 0 to estimate it from the source
  // (tests give too few, so that the table has to grow).
  DiffIndex(const uchar* source, uint size, uint windowSize, uint threads = 0, uint tagBits = 32,
            uint64 distinctWindows = 0);
  ~DiffIndex();
  DiffIndex(const DiffIndex&) = delete;
  DiffIndex& operator=(const DiffIndex&) = delete;

  // The hash of the windowSize bytes at window (any memory).
  uint64 HashWindow(const uchar* window) const;
  // True, and the lowest position of the window in the source, when the
  // window occurs there; hash is HashWindow(window).
  bool Find(const uchar* window, uint64 hash, uint& position) const;
  bool Find(const uchar* window, uint& position) const { return Find(window, HashWindow(window), position); }

  // Looks up the windows at first, first + step, ... (count of them) in one
  // pass sorted by region. candidates[j] is the position the j-th window's
  // slot holds, or kNone when the window is not in the source; a candidate
  // still needs Confirm. Uses scratch memory of the index: one caller at a
  // time.
  void FindCandidates(const uchar* first, std::size_t step, uint count, uint* candidates) const;
  // Turns a candidate of FindCandidates into Find's answer.
  bool Confirm(const uchar* window, uint candidate, uint& position) const;

  // The number of slots in use.
  uint64 GetSlotCount() const { return used; }

private:
  void Allocate(uint regionCount);
  bool Build(uint threads);
  uint64 EstimateDistinct(uint threads) const;
  uint64 Home(uint64 hash, uint& region) const;
  uint Tag(uint64 hash) const;
  uint Probe(uint64 hash) const;
  bool FindDirectly(const uchar* window, uint& position) const;

  const uchar* source;
  uint64 positions;  // indexed positions: 0 .. positions - 1
  uint window;
  uint tagMask;
  uint64 power;      // multiplier^window, for the rolling step
  uint regions;      // the table is cut into equal regions, each probed on its own
  uint64 regionSlots;
  uint64 slotTarget;  // slots in all
  uint64* slots;     // (tag << 32) | (position + 1); 0 is empty
  std::size_t slotBytes;
  uint64 used;

  struct Scratch {
    std::vector<uint64> hashes;
    std::vector<uint> order, regions, start;
  };
  mutable Scratch scratch;
};

} // namespace Vex
