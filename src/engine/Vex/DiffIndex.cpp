#include <Vex/DiffIndex.h>

#include <Vex/ByteOrder.h>
#include <Vex/Platform/Platform.h>
#include <Vex/Threads.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace Vex {

namespace {

// The rolling hash: the window's bytes as the digits of a number in base
// kMultiplier, modulo 2^64, then mixed so that every bit depends on every
// byte.
const uint64 kMultiplier = 0x9E3779B97F4A7C15ull;

// The hash of the window at bytes before mixing.
inline uint64 Unmixed(const uchar* bytes, uint window) {
  uint64 h = 0;
  for (uint i = 0; i < window; ++i) h = h * kMultiplier + bytes[i];
  return h;
}

// The unmixed hash of the next window: `out` leaves it (its digit weighs
// power = kMultiplier^window), `in` joins it.
inline uint64 Roll(uint64 h, uchar out, uchar in, uint64 power) { return h * kMultiplier - out * power + in; }

inline uint64 Mix(uint64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

const uint64 kParallelPositions = 1u << 20;  // smaller sources are indexed by one thread
const uint kPartitionEntriesBits = 14;        // partitions of about 16,384 entries (128 KiB) ...
const uint kMostPartitionBits = 10;           // ... but at most 1,024 of them, written at once
const uint kBucketEntries = 8;                // entries per bucket before repeats are dropped
const uint kSortedBucket = 32;                // larger buckets are sorted to drop repeats
const uint kGroup = 16;                       // windows looked up together
const uint kStoredBits = 48;                  // bits of a stored entry ...
const int kStoredBytes = kStoredBits / 8;     // ... and its bytes
const uint kParallelLookups = 1u << 15;       // fewer lookups are made by one thread
const uint kRecentBits = 13;                  // the filter of recent hashes has 2^13 slots

// The number of bits needed for the values 0 .. n - 1 (at least 1).
uint BitsFor(uint64 n) {
  uint bits = 1;
  while (bits < 64 && (n - 1) >> bits) ++bits;
  return bits;
}

} // namespace

DiffIndex::DiffIndex(const uchar* source, uint size, uint windowSize, uint threads, uint hashBits)
    : source(source), positions(size > windowSize ? size - windowSize : 0), window(windowSize),
      hashMask(hashBits >= 64 ? ~0ull : ~0ull << (64 - std::max(hashBits, 1u))), power(1), partitionBits(0),
      bucketBits(0), positionBits(1), keyBits(0), lookupThreads(1), entries(nullptr), entryBytes(0), stored(nullptr),
      storedEntries(0), directory(nullptr), directoryBytes(0),
      entryCount(0) {
  if (positions == 0 || window == 0) {
    positions = 0;
    return;
  }
  for (uint i = 0; i < window; ++i) power *= kMultiplier;
  if (threads == 0) threads = Platform::CountUsableProcessors();
  lookupThreads = threads;
  if (positions < kParallelPositions) threads = 1;
  positionBits = BitsFor(positions);
  const uint sizeBits = BitsFor(positions);
  partitionBits = sizeBits > kPartitionEntriesBits ? std::min(sizeBits - kPartitionEntriesBits, kMostPartitionBits) : 0;
  if (!Build(threads)) throw std::bad_alloc();
}

DiffIndex::~DiffIndex() {
  Platform::FreeLargeBlock(entries, entryBytes);
  Platform::FreeLargeBlock(directory, directoryBytes);
}

uint64 DiffIndex::HashWindow(const uchar* bytes) const {
  // Four bytes per step keep the multiplications independent.
  const uint64 m2 = kMultiplier * kMultiplier, m3 = m2 * kMultiplier, m4 = m3 * kMultiplier;
  uint64 h = 0;
  uint i = 0;
  for (; i + 4 <= window; i += 4)
    h = h * m4 + (bytes[i] * m3 + bytes[i + 1] * m2 + bytes[i + 2] * kMultiplier + bytes[i + 3]);
  for (; i < window; ++i) h = h * kMultiplier + bytes[i];
  return Mix(h) & hashMask;
}

// The directory slot of the hash's bucket: the partition from the top bits,
// the bucket inside it from the bits after those.
inline uint64 DiffIndex::Bucket(uint64 hash) const {
  const uint64 partition = partitionBits ? hash >> (64 - partitionBits) : 0;
  const uint64 bucket = bucketBits ? (hash << partitionBits) >> (64 - bucketBits) : 0;
  return (partition << bucketBits) + partition + bucket;
}

// A stored entry: 6 bytes, least significant first.
inline uint64 DiffIndex::Entry(uint64 i) const {
  return LoadLittleEndian(stored + i * kStoredBytes, kStoredBytes);
}

// The key of the hash in a stored entry: the keyBits bits after its
// partition's and its bucket's, which the place of the entry tells.
inline uint64 DiffIndex::Key(uint64 hash) const { return (hash << (partitionBits + bucketBits)) >> (64 - keyBits); }

// The position of the entry that holds the hash, or kNone.
inline uint DiffIndex::Lookup(uint64 hash, uint64 bucket) const {
  const uint64 key = Key(hash);
  for (uint64 i = directory[bucket], end = directory[bucket + 1]; i < end; ++i) {
    const uint64 entry = Entry(i);
    if (entry >> positionBits == key) return PositionOf(entry);
  }
  return kNone;
}

bool DiffIndex::Confirm(const uchar* bytes, uint candidate, uint& position) const {
  if (candidate == kNone) return false;
  if (std::memcmp(source + candidate, bytes, window) == 0) {
    position = candidate;
    return true;
  }
  return Rescan(bytes, HashWindow(bytes), position);
}

// The first entry with the window's key holds another window, one whose hash
// agrees in every bit an entry keeps: rare. Another entry of the bucket with
// that key may hold the window. If none does, the window is not in the
// source, unless its entry was never made or was dropped: a thread makes no
// entry for a hash it met lately, which another entry of the bucket then
// carries whole, and a crowded bucket keeps one entry per key. Only then is
// the source searched directly.
bool DiffIndex::Rescan(const uchar* bytes, uint64 hash, uint& position) const {
  const uint64 bucket = Bucket(hash);
  const uint64 key = Key(hash);
  bool sameHash = false;
  for (uint64 i = directory[bucket], end = directory[bucket + 1]; i < end; ++i) {
    const uint64 entry = Entry(i);
    if (entry >> positionBits != key) continue;
    const uint at = PositionOf(entry);
    if (std::memcmp(source + at, bytes, window) == 0) {
      position = at;
      return true;
    }
    sameHash |= HashWindow(source + at) == hash;
  }
  const uint64 perPartition = (1ull << bucketBits) + 1, partition = bucket / perPartition;
  const uint64 inPartition = bucket % perPartition;
  const uint64 word = partition * CrowdedWords() + inPartition / 64;
  if (!sameHash && !(crowded[word] >> (inPartition % 64) & 1)) return false;
  return FindDirectly(bytes, position);
}

bool DiffIndex::FindDirectly(const uchar* bytes, uint& position) const {
  const uchar* at = source;
  const uchar* const last = source + positions;  // one past the last indexed position
  while (at < last) {
    at = static_cast<const uchar*>(std::memchr(at, bytes[0], static_cast<std::size_t>(last - at)));
    if (!at) return false;
    if (std::memcmp(at, bytes, window) == 0) {
      position = static_cast<uint>(at - source);
      return true;
    }
    ++at;
  }
  return false;
}

bool DiffIndex::Find(const uchar* bytes, uint64 hash, uint& position) const {
  if (!entries) return false;
  return Confirm(bytes, Lookup(hash, Bucket(hash)), position);
}

void DiffIndex::FindCandidates(const uchar* first, std::size_t step, uint count, uint* candidates, uint threads) const {
  if (!entries) {
    std::fill(candidates, candidates + count, kNone);
    return;
  }
  // In groups of kGroup windows, each step for the whole group before the
  // next: hash, read the directory, touch the bucket, scan it. The reads of
  // a step do not depend on one another, so the processor overlaps them.
  auto lookUp = [&](uint begin, uint end) {
    uint64 hashes[kGroup], buckets[kGroup];
    uint64 touched = 0;
    const uint64 lastEntry = storedEntries - 1;  // an empty bucket may start past it
    for (uint at = begin; at < end; at += kGroup) {
      const uint n = std::min(kGroup, end - at);
      for (uint g = 0; g < n; ++g) {
        hashes[g] = HashWindow(first + (at + g) * step);
        buckets[g] = Bucket(hashes[g]);
      }
      for (uint g = 0; g < n; ++g) buckets[g] = (buckets[g] << 32) | directory[buckets[g]];
      for (uint g = 0; g < n; ++g) touched += stored[std::min<uint64>(static_cast<uint>(buckets[g]), lastEntry) * kStoredBytes];
      for (uint g = 0; g < n; ++g) candidates[at + g] = Lookup(hashes[g], buckets[g] >> 32);
    }
    volatile uint64 keep = touched;  // so that the touching reads stay
    static_cast<void>(keep);
  };
  const uint workers = count >= kParallelLookups ? (threads ? threads : lookupThreads) : 1;
  RunOnThreads(workers, [&](uint self) {
    lookUp(static_cast<uint>(uint64(count) * self / workers), static_cast<uint>(uint64(count) * (self + 1) / workers));
  });
}

// Building, in four phases: count the entries each thread gives each
// partition, allocate the block, write the entries, sort each partition into
// its buckets and store them in 6 bytes.
bool DiffIndex::Build(uint threads) {
  // counts[thread * partitions + partition]: the entries a thread writes to a
  // partition; then where it writes the next one.
  std::vector<uint64> counts = CountEntries(threads);
  std::vector<uint64> partitionStart;
  const uint64 largest = LayOut(threads, counts, partitionStart);
  if (!Allocate(threads, partitionStart.back())) return false;
  WriteEntries(threads, counts);
  SortPartitions(threads, partitionStart, largest);
  return true;
}

// Hashes the thread's share of the positions, in order, and hands each entry
// with its partition to put. A hash the thread met lately is left out: a
// lower position already carries it.
template <class Put>
void DiffIndex::HashShare(uint self, uint threads, const Put& put) const {
  const uint64 positionMask = (1ull << positionBits) - 1;
  const uint64 begin = positions * self / threads, end = positions * (self + 1) / threads;
  std::vector<uint64> recent(std::size_t(1) << kRecentBits);
  for (uint64 k = 0; k < recent.size(); ++k) recent[k] = (k ^ 1) << (64 - kRecentBits);  // no hash of slot k
  const uchar* bytes = source + begin;
  uint64 h = Unmixed(bytes, window);
  for (uint64 j = 0; j < end - begin; ++j) {
    const uint64 hash = Mix(h) & hashMask;
    // Every indexed position i has i + window < size, so the next byte exists.
    h = Roll(h, bytes[j], bytes[j + window], power);
    uint64& seen = recent[hash >> (64 - kRecentBits)];
    if (seen == hash) continue;
    seen = hash;
    const uint64 partition = partitionBits ? hash >> (64 - partitionBits) : 0;
    put(partition, ((hash << partitionBits) & ~positionMask) | (begin + j));
  }
}

std::vector<uint64> DiffIndex::CountEntries(uint threads) const {
  const uint partitions = 1u << partitionBits;
  std::vector<uint64> counts(static_cast<std::size_t>(threads) * partitions, 0);
  RunOnThreads(threads, [&](uint self) {
    uint64* const mine = counts.data() + static_cast<std::size_t>(self) * partitions;
    HashShare(self, threads, [&](uint64 partition, uint64) { ++mine[partition]; });
  });
  return counts;
}

// Places the partitions one after another, each holding the entries of
// thread 0, then of thread 1, ...: turns the counts into where each thread
// writes, fills partitionStart (one more slot for the end), picks the
// buckets' size, and returns the largest partition's entry count.
uint64 DiffIndex::LayOut(uint threads, std::vector<uint64>& counts, std::vector<uint64>& partitionStart) {
  const uint partitions = 1u << partitionBits;
  partitionStart.assign(partitions + 1, 0);
  uint64 total = 0, largest = 0;
  for (uint k = 0; k < partitions; ++k) {
    partitionStart[k] = total;
    for (uint t = 0; t < threads; ++t) {
      uint64& count = counts[static_cast<std::size_t>(t) * partitions + k];
      const uint64 n = count;
      count = total;
      total += n;
    }
    largest = std::max(largest, total - partitionStart[k]);
  }
  partitionStart[partitions] = total;
  // Buckets of about kBucketEntries entries: their directory takes half a
  // byte per entry.
  const uint64 perPartition = total >> partitionBits;
  bucketBits = BitsFor(perPartition / kBucketEntries + 1) - 1;  // floor(log2(...)), 0 for a small source
  return largest;
}

bool DiffIndex::Allocate(uint threads, uint64 total) {
  const uint partitions = 1u << partitionBits;
  const uint64 bucketsPerPartition = (1ull << bucketBits) + 1;  // and where the partition ends
  entryBytes = static_cast<std::size_t>(total * sizeof(uint64));
  directoryBytes = static_cast<std::size_t>(partitions * bucketsPerPartition * sizeof(uint));
  entries = static_cast<uint64*>(Platform::AllocateLargeBlock(entryBytes));
  directory = static_cast<uint*>(Platform::AllocateLargeBlock(directoryBytes));
  if (!entries || !directory) return false;
  // Each thread maps its own share of the pages (in slices of 2 MiB, the
  // size of a large page).
  RunOnThreads(threads, [&](uint self) {
    const std::size_t slice = std::size_t(1) << 21;
    const std::size_t slices = (entryBytes + slice - 1) / slice;
    const std::size_t first = slices * self / threads * slice, last = std::min(entryBytes, slices * (self + 1) / threads * slice);
    if (first < last) Platform::PrepareLargeBlock(entries, first, last - first);
    if (self == 0) Platform::PrepareLargeBlock(directory, 0, directoryBytes);
  });
  crowded.assign(static_cast<std::size_t>(partitions * CrowdedWords()), 0);
  return true;
}

void DiffIndex::WriteEntries(uint threads, std::vector<uint64>& cursors) {
  const uint partitions = 1u << partitionBits;
  RunOnThreads(threads, [&](uint self) {
    uint64* const mine = cursors.data() + static_cast<std::size_t>(self) * partitions;
    HashShare(self, threads, [&](uint64 partition, uint64 entry) { entries[mine[partition]++] = entry; });
  });
}

// Sorts every partition into its buckets, small enough for the processor's
// cache. The counting sort keeps the order of positions, so the first entry
// of a hash in a bucket has its lowest position; crowded buckets are sorted
// to drop the copies of their hashes. The sorted entries are stored in 6
// bytes each, from the start of the block: a partition's stored entries
// cover the 8-byte entries of earlier partitions, so a thread stores them
// once those have been read. The block's end then goes back to the system.
void DiffIndex::SortPartitions(uint threads, const std::vector<uint64>& partitionStart, uint64 largest) {
  const uint partitions = 1u << partitionBits;
  const uint64 positionMask = (1ull << positionBits) - 1;
  const uint64 bucketsPerPartition = (1ull << bucketBits) + 1;
  const uint64 total = partitionStart[partitions];
  keyBits = std::min(kStoredBits - positionBits, 64 - positionBits - bucketBits);
  storedEntries = total;
  uchar* const storedBlock = reinterpret_cast<uchar*>(entries);
  stored = storedBlock;
  std::unique_ptr<std::atomic<bool>[]> read(new std::atomic<bool>[partitions]);
  for (uint k = 0; k < partitions; ++k) read[k].store(false, std::memory_order_relaxed);
  std::atomic<uint> nextPartition(0);
  std::atomic<uint64> kept(0);
  RunOnThreads(threads, [&](uint) {
    std::vector<uint64> sorted(static_cast<std::size_t>(largest));
    std::vector<uint> start(static_cast<std::size_t>(bucketsPerPartition));
    const uint shift = 64 - bucketBits;
    auto bucketOf = [&](uint64 entry) { return bucketBits ? static_cast<uint>(entry >> shift) : 0u; };
    // The stored form of an 8-byte entry of a known bucket.
    auto store = [&](uint64 at, uint64 entry) {
      const uint64 value = ((entry << bucketBits) >> (64 - keyBits) << positionBits) | (entry & positionMask);
      StoreLittleEndian(storedBlock + at * kStoredBytes, value, kStoredBytes);
    };
    uint64 mine = 0;
    for (uint k; (k = nextPartition++) < partitions;) {
      const uint64* const data = entries + partitionStart[k];
      const uint n = static_cast<uint>(partitionStart[k + 1] - partitionStart[k]);
      std::fill(start.begin(), start.end(), 0);
      for (uint i = 0; i < n; ++i) ++start[bucketOf(data[i]) + 1];
      for (uint j = 1; j < start.size(); ++j) start[j] += start[j - 1];
      for (uint i = 0; i < n; ++i) sorted[start[bucketOf(data[i])]++] = data[i];
      read[k].store(true, std::memory_order_release);
      // The partitions whose 8-byte entries end past where this one's stored entries begin.
      for (uint j = k; j > 0 && partitionStart[j] * sizeof(uint64) > partitionStart[k] * kStoredBytes; --j)
        while (!read[j - 1].load(std::memory_order_acquire)) std::this_thread::yield();
      // start[j] has moved to the end of bucket j: bucket j is sorted[start[j - 1], start[j]).
      uint* const slots = directory + static_cast<uint64>(k) * bucketsPerPartition;
      uint64 out = partitionStart[k];
      uint from = 0;
      for (uint j = 0; j + 1 < bucketsPerPartition; ++j) {
        slots[j] = static_cast<uint>(out);
        uint64* const bucket = sorted.data() + from;
        const uint size = start[j] - from;
        if (size > kSortedBucket) {
          crowded[k * CrowdedWords() + j / 64] |= 1ull << (j % 64);
          std::sort(bucket, bucket + size);
          for (uint i = 0; i < size; ++i)
            if (i == 0 || (bucket[i] ^ bucket[i - 1]) > positionMask) store(out++, bucket[i]);
        } else {
          // A copy of a hash that the builder did not catch stays, after the
          // lowest position, where lookups never reach it.
          for (uint i = 0; i < size; ++i) store(out++, bucket[i]);
        }
        from = start[j];
      }
      slots[bucketsPerPartition - 1] = static_cast<uint>(out);
      mine += out - partitionStart[k];
    }
    kept += mine;
  });
  // The block's end, past the stored entries, goes back to the system.
  const std::size_t storedBytes = static_cast<std::size_t>(total * kStoredBytes);
  entryBytes = Platform::ShrinkLargeBlock(entries, entryBytes, storedBytes);
  entryCount = kept;
}

} // namespace Vex
