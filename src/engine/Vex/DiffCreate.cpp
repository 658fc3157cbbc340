#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/DiffIndex.h>
#include <Vex/Location.h>
#include <Vex/Threads.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Making a diff: the walk of the target over an index of the source's
// windows (docs/diff.md has its rules).

namespace Vex {

namespace {

// The number of bytes that agree between a and b, at most limit.
uint64 CommonLength(const uchar* a, const uchar* b, uint64 limit) {
  uint64 n = 0;
  while (n + 8 <= limit) {
    uint64 x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) break;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// While the walk misses, the windows it probes next lie a block apart; they
// are looked up together, in batches that double up to kLargestBatch and
// start small again after a match (in a release, the walk usually finds the
// next match within a few probes, and looking up more is wasted).
const uint kFirstBatch = 4;
const uint kLargestBatch = 1u << 20;
const uint kLargestPartBatch = 1u << 12;  // for a walk of one part among others, on one thread
// Targets are walked in parts of at least this many bytes, a few per thread.
const uint64 kSmallestPart = 1u << 20;
const uint kPartsPerThread = 4;

// A match of the walk: the probe at target position `at` found the window at
// source position `source`, and the bytes agree for `length`.
struct Hit {
  uint64 at;
  uint source;
  uint64 length;
};

// The walk from `start` (a multiple of the block size) as if the target began
// there, until it probes at or past `limit`.
struct PartWalk {
  uint64 start = 0, limit = 0;
  std::vector<Hit> hits;
  bool open = false;  // the last match is cut at `limit`: the bytes may agree further
  uint64 end = 0;     // where it stopped: its first probe at or past limit, where the probes end,
                      // or the end of an open match as cut
};

// The walk's steps over one source and target.
class Walker {
public:
  Walker(const DiffIndex& index, const Array<uchar>& source, const Array<uchar>& target, uint64 blockSize)
      : index(index), s(source.data), t(target.data), sourceSize(source.size), targetSize(target.size), b(blockSize) {}

  // The length of the match of the window at target position p with the
  // source at match: as far as the bytes agree, but not past extendLimit
  // (though always the whole window). open: cut there, the bytes may agree further.
  uint64 Extend(uint match, uint64 p, uint64 extendLimit, bool& open) const {
    const uint64 most = std::min<uint64>(sourceSize - match, targetSize - p);
    const uint64 cap = std::min(most, std::max(b, extendLimit > p ? extendLimit - p : 0));
    const uint64 length = b + CommonLength(s + match + b, t + p + b, cap - b);
    open = length == cap && cap < most;
    return length;
  }

  // Walks from p, probing the windows that end before the end of the target
  // and lie before limit; stop(q) is asked before the probe at q and ends the
  // walk there. Calls onHit(hit, open) for every match (an open one ends the
  // walk). Returns where the walk stopped. threads: for the lookups (0: the
  // index's; 1, for a walk among others, also keeps the batches small).
  template <class Stop, class OnHit>
  uint64 Walk(uint64 p, uint64 limit, uint64 extendLimit, uint threads, const Stop& stop, const OnHit& onHit) const {
    const uint largestBatch = threads == 1 ? kLargestPartBatch : kLargestBatch;
    std::vector<uint> candidates;
    uint batch = kFirstBatch;
    while (p + b < targetSize && p < limit) {
      const uint count = static_cast<uint>(
          std::min<uint64>(std::min<uint64>(batch, (targetSize - p - 1) / b), (limit - p + b - 1) / b));
      candidates.resize(count);
      index.FindCandidates(t + p, static_cast<std::size_t>(b), count, candidates.data(), threads);
      uint j = 0, match = 0;
      for (; j < count; ++j) {
        if (stop(p + j * b)) return p + j * b;
        if (index.Confirm(t + p + j * b, candidates[j], match)) break;
      }
      p += j * b;
      if (j == count) {
        batch = std::min(batch * 2, largestBatch);
        continue;
      }
      batch = kFirstBatch;
      bool open = false;
      const uint64 length = Extend(match, p, extendLimit, open);
      onHit(Hit{p, match, length}, open);
      p += length;
      if (open) break;
    }
    return p;
  }

private:
  const DiffIndex& index;
  const uchar* const s;
  const uchar* const t;
  const uint64 sourceSize, targetSize, b;
};

// Whether the walk of a part probed at q (at or after the part's start).
// `hit` is where to look among its hits: it moves on past those that end at
// or before q, so that asking for rising q costs little.
bool Probed(const PartWalk& part, uint64 q, std::size_t& hit, uint64 b) {
  while (hit < part.hits.size() && part.hits[hit].at + part.hits[hit].length <= q) ++hit;
  const uint64 anchor = hit == 0 ? part.start : part.hits[hit - 1].at + part.hits[hit - 1].length;
  if (q < anchor || (q - anchor) % b != 0) return false;
  if (hit < part.hits.size()) return q <= part.hits[hit].at;
  return q < part.end;
}

// The diff over an index of the source made beforehand, whose window size is
// the block size, with the target walked in `parts` parts at once (0: a few
// per processor, each of a megabyte at least).
AutoPtr<Diff> CreateDiffWithIndex(const DiffIndex& index, const Array<uchar>& source, const Array<uchar>& target,
                                  uint parts) {
  const uint blockSize = index.GetWindowSize();
  // With no block the walk below would never move.
  VEX_ASSERT(blockSize > 0, "src/engine/Vex/Diff", 110);
  DiffImpl* diff = new DiffImpl(source.size, target.size);
  AutoPtr<Diff> result(diff);

  const uint64 b = blockSize, targetSize = target.size;
  const uchar* const t = target.data;
  uint64 literal = 0;  // the pending literal run is target[literal, p)
  auto emit = [&](const Hit& hit) {
    if (hit.at > literal) diff->Add<DirectBlock>(t + literal, static_cast<uint>(hit.at - literal));
    diff->Add<IndirectBlock>(hit.source, static_cast<uint>(hit.length));
    literal = hit.at + hit.length;
  };
  {  // the parts' records are freed before the last literal run is copied
    const Walker walker(index, source, target, b);
    // The walk only depends on where it is: a probe at q does what it does
    // whatever came before. So the parts of the target are walked at once,
    // each from its start as if the target began there; the walk from 0 then
    // follows each part's record from the first probe they share, and walks
    // on its own where they share none (until they do).
    const uint threads = index.GetThreadCount();
    if (parts == 0)
      parts = static_cast<uint>(
          std::max<uint64>(1, std::min<uint64>(uint64(threads) * kPartsPerThread, targetSize / kSmallestPart)));
    std::vector<PartWalk> walks(parts);
    for (uint k = 0; k < parts; ++k) {
      walks[k].start = targetSize * k / parts / b * b;
      walks[k].limit = k + 1 < parts ? targetSize * (k + 1) / parts / b * b : targetSize;
    }
    // Parts differ in cost (a run of new bytes is probed block by block), so
    // each thread takes the next part when it is done with one.
    const uint workers = std::min(threads, parts);
    std::atomic<uint> next(0);
    RunOnThreads(workers, [&](uint) {
      for (uint k; (k = next++) < parts;) {
        PartWalk& part = walks[k];
        part.end = walker.Walk(
            part.start, part.limit, part.limit, workers > 1 ? 1 : 0, [](uint64) { return false; },
            [&](const Hit& hit, bool open) {
              part.hits.push_back(hit);
              part.open = open;
            });
      }
    });

    uint64 p = 0;  // the walk's position in the target
    std::size_t k = 0, hit = 0;
    // Whether the part that q lies in probed at q.
    auto probed = [&](uint64 q) {
      for (; k + 1 < walks.size() && walks[k + 1].start <= q; hit = 0) ++k;
      return Probed(walks[k], q, hit, b);
    };
    while (p + b < targetSize) {
      if (!probed(p)) {
        p = walker.Walk(p, targetSize, targetSize, 0, probed, [&](const Hit& h, bool) { emit(h); });
        continue;
      }
      // From here on the walk is the part's.
      const PartWalk& part = walks[k];
      for (; hit < part.hits.size(); ++hit) {
        Hit h = part.hits[hit];
        bool open = false;
        if (part.open && hit + 1 == part.hits.size()) h.length = walker.Extend(h.source, h.at, targetSize, open);
        emit(h);
        p = h.at + h.length;
      }
      if (!part.open) p = part.end;
    }
  }
  if (targetSize > literal) diff->Add<DirectBlock>(t + literal, static_cast<uint>(targetSize - literal));
  return result;
}

// True when the diff of a target whose first commonStart bytes are the
// source's (as many as agree) is that one match and the target's rest: the
// walk's first probe finds the source's first window, and the match ends too
// near the end of the target for another probe. Such a diff needs no index.
bool FirstMatchEndsTheWalk(uint64 sourceSize, uint64 targetSize, uint64 commonStart, uint blockSize) {
  // The walk probes at 0 when a window fits before the end of the target;
  // position 0 is indexed when one fits before the end of the source, and
  // no position is lower. The next probe would be at the match's end.
  return blockSize < sourceSize && blockSize < targetSize && commonStart >= blockSize &&
         commonStart + blockSize >= targetSize;
}

// How many bytes at the start of the file agree with bytes, reading it in
// pieces only as far as they do, and the file's size; false when it cannot
// be read.
bool CommonStartWithFile(const std::string& path, const Array<uchar>& bytes, uint64& common, uint64& size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long end = ok ? std::ftell(file) : -1;
  ok = end >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  size = ok ? static_cast<uint64>(end) : 0;
  common = 0;
  std::vector<uchar> piece(std::size_t(1) << 20);
  while (ok && common < bytes.size) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64>(piece.size(), bytes.size - common));
    const std::size_t got = std::fread(piece.data(), 1, want, file);
    const uint64 same = CommonLength(piece.data(), bytes.data + common, got);
    common += same;
    if (same < got || got < want) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  return ok;
}

} // namespace

AutoPtr<Diff> CreateDiffInParts(const Array<uchar>& source, const Array<uchar>& target, uint blockSize, uint parts) {
  VEX_ASSERT(blockSize > 0, "src/engine/Vex/Diff", 110);
  const uint64 common = CommonLength(source.data, target.data, std::min(source.size, target.size));
  if (FirstMatchEndsTheWalk(source.size, target.size, common, blockSize)) {
    // An unchanged file, or one changed only in its last block: the diff is
    // that match and the rest of the target, and needs no index.
    DiffImpl* diff = new DiffImpl(source.size, target.size);
    AutoPtr<Diff> result(diff);
    diff->Add<IndirectBlock>(0u, static_cast<uint>(common));
    if (target.size > common)
      diff->Add<DirectBlock>(target.data + common, static_cast<uint>(target.size - common));
    return result;
  }
  // The index is freed on return, before the caller stores the diff.
  const DiffIndex index(source.data, source.size, blockSize);
  return CreateDiffWithIndex(index, source, target, parts);
}

AutoPtr<Diff> CreateDiff(const Array<uchar>& source, const Array<uchar>& target, uint blockSize) {
  return CreateDiffInParts(source, target, blockSize, 0);
}

AutoPtr<Diff> CreateDiff(const Array<uchar>& source, const Location& target, uint blockSize,
                         const std::function<void(DiffStep)>& onStep, Array<uchar>* targetBytes) {
  VEX_ASSERT(blockSize > 0, "src/engine/Vex/Diff", 110);
  auto step = [&](DiffStep next) {
    if (onStep) onStep(next);
  };
  // Of a file, only as much is read at first as agrees with the source, to
  // tell whether the diff needs an index. The index is built before the
  // target is read, so that the two are never in memory at once while the
  // index is at its largest; it is freed on return, before the caller
  // stores the diff.
  std::unique_ptr<DiffIndex> index;
  if (const LocationFile* file = dynamic_cast<const LocationFile*>(&target)) {
    uint64 common = 0, size = 0;
    if (CommonStartWithFile(file->path, source, common, size) &&
        !FirstMatchEndsTheWalk(source.size, size, common, blockSize)) {
      step(DiffStep::kIndexSource);
      index.reset(new DiffIndex(source.data, source.size, blockSize));
    }
  }
  step(DiffStep::kReadTarget);
  AutoPtr<Array<uchar>> bytes(target.Read());
  if (!bytes) return AutoPtr<Diff>();
  step(DiffStep::kMatch);
  // Without an index made beforehand (a target in memory, or one that
  // begins as the source does) the diff checks the bytes itself.
  AutoPtr<Diff> diff(index ? CreateDiffWithIndex(*index, source, *bytes, 0)
                           : CreateDiffInParts(source, *bytes, blockSize, 0));
  if (targetBytes) targetBytes->Swap(*bytes);
  return diff;
}

} // namespace Vex
