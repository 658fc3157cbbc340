#pragma once

// Internal: the index of a diff's source windows.

#include <Vex/Types.h>

#include <cstddef>
#include <vector>

namespace Vex {

// The source windows a diff can refer to: for every distinct run of
// `windowSize` bytes that starts at a position i with i + windowSize < size
// (so the window ending exactly at the end of the source is left out), the
// lowest such i.
//
// The index is a list of 6-byte entries, each a window's position in its low
// bits and bits of its hash above, in buckets by hash with a directory of
// where each bucket starts. It is built from 8-byte entries (the hash's bits
// after the partition's, the position in the low bits) without random memory
// access: every window's entry goes to one of up to 1,024 partitions by the
// top bits of its hash (two passes over the source: one counts, one writes),
// and each partition, small enough for the processor's cache, is then sorted
// into its buckets by a counting sort, which keeps the order of positions:
// the first entry of a hash in its bucket holds its lowest position. A hash
// that a thread met among its last few thousand windows gets no new entry,
// and buckets crowded with copies are sorted to drop them. Sorted, an entry
// needs neither its partition's nor its bucket's bits, and is stored in 6
// bytes from the start of the same block, whose end is then given back.
//
// Building never compares bytes. Every answer is confirmed by comparing
// bytes; when the entry turns out to hold another window (whose hash agrees
// in every bit an entry keeps), the bucket's other entries are tried, and
// when the window may have lost its entry, the source is searched directly.
// So the answers depend only on the bytes, never on the hash or on the
// number of threads that built the index.
//
// Memory while building: 8 bytes for every position (fewer where a window
// repeats within a few thousand positions), and at most half a byte per
// position for the directory; once built, 6 bytes instead of 8. The source
// must outlive the index.
class DiffIndex {
public:
  static constexpr uint kNone = 0xFFFFFFFFu;

  // threads: 0 takes one per processor the process may run on. hashBits (1 to 64) keeps only
  // the top bits of every hash, so that tests can make windows that share an entry common.
  DiffIndex(const uchar* source, uint size, uint windowSize, uint threads = 0, uint hashBits = 64);
  ~DiffIndex();
  DiffIndex(const DiffIndex&) = delete;
  DiffIndex& operator=(const DiffIndex&) = delete;

  // The hash of the windowSize bytes at window (any memory).
  uint64 HashWindow(const uchar* window) const;
  // True, and the lowest position of the window in the source, when the
  // window occurs there; hash is HashWindow(window).
  bool Find(const uchar* window, uint64 hash, uint& position) const;
  bool Find(const uchar* window, uint& position) const { return Find(window, HashWindow(window), position); }

  // Looks up the windows at first, first + step, ... (count of them) together,
  // so that their memory accesses overlap (and, for many windows, on the
  // index's threads, or on `threads` of them). candidates[j] is the position
  // the j-th window's entry holds, or kNone when the window is not in the
  // source; a candidate still needs Confirm.
  void FindCandidates(const uchar* first, std::size_t step, uint count, uint* candidates, uint threads = 0) const;
  // Turns a candidate of FindCandidates into Find's answer.
  bool Confirm(const uchar* window, uint candidate, uint& position) const;

  // The number of entries: at least one per distinct hash among the windows,
  // and a few more for repeats that no step of the build dropped.
  uint64 GetEntryCount() const { return entryCount; }
  uint GetWindowSize() const { return window; }
  // The threads that share long runs of lookups: one per processor unless the constructor was told.
  uint GetThreadCount() const { return lookupThreads; }

private:
  // Building (DiffIndex.cpp has the phases' details); false when out of memory.
  bool Build(uint threads);
  template <class Put>
  void HashShare(uint self, uint threads, const Put& put) const;
  std::vector<uint64> CountEntries(uint threads) const;
  uint64 LayOut(uint threads, std::vector<uint64>& counts, std::vector<uint64>& partitionStart);
  bool Allocate(uint threads, uint64 total);
  void WriteEntries(uint threads, std::vector<uint64>& cursors);
  void SortPartitions(uint threads, const std::vector<uint64>& partitionStart, uint64 largest);

  uint64 Bucket(uint64 hash) const;
  uint64 Entry(uint64 i) const;
  uint64 Key(uint64 hash) const;
  uint Lookup(uint64 hash, uint64 bucket) const;
  uint PositionOf(uint64 entry) const { return static_cast<uint>(entry & ((1ull << positionBits) - 1)); }
  bool Rescan(const uchar* window, uint64 hash, uint& position) const;
  bool FindDirectly(const uchar* window, uint& position) const;
  // Words of `crowded` per partition: each partition has whole words, so that threads share none.
  uint64 CrowdedWords() const { return ((1ull << bucketBits) + 63) / 64; }

  const uchar* source;
  uint64 positions;      // indexed positions: 0 .. positions - 1
  uint window;
  uint64 hashMask;
  uint64 power;          // multiplier^window, for the rolling step
  uint partitionBits;    // partitions by the hash's top bits
  uint bucketBits;       // buckets in a partition, by the bits after those
  uint positionBits;     // the low bits of an entry
  uint keyBits;          // the hash's bits in a stored entry, above its position
  uint lookupThreads;    // threads that share a long run of lookups
  uint64* entries;       // the block of 8-byte entries while building
  std::size_t entryBytes;
  const uchar* stored;   // then the same block: each partition's sorted entries, 6 bytes each
  uint64 storedEntries;  // the stored entries' places (a partition may leave some at its end unused)
  uint* directory;       // per partition: where each bucket starts, then where the partition ends
  std::size_t directoryBytes;
  std::vector<uint64> crowded;  // a bit per bucket: more than a few entries, one kept per key
  uint64 entryCount;
};

} // namespace Vex
