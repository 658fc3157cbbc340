#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/DiffIndex.h>
#include <Vex/Platform/Platform.h>
#include <Vex/Serializer.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vex {

Diff::~Diff() {}
DiffBlock::~DiffBlock() {}

VEX_REGISTER_CLASS(DiffBlock, DirectBlock, 0);
VEX_REGISTER_CLASS(DiffBlock, IndirectBlock, 1);

void DirectBlock::OnSerialize(Serializer& serializer) { Serialize(bytes, serializer); }

void IndirectBlock::OnSerialize(Serializer& serializer) {
  Serialize(offset, serializer);
  Serialize(length, serializer);
}

void Serialize(Diff& diff, Serializer& serializer) {
  DiffImpl& impl = static_cast<DiffImpl&>(diff);
  std::size_t count = impl.blocks.size();
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    for (DiffBlock* block : impl.blocks) delete block;
    impl.blocks.clear();
    // Every block takes at least its one-byte id.
    if (!CheckCount(serializer, static_cast<uint>(count), 1)) return;
    impl.blocks.resize(count, nullptr);
  }
  for (DiffBlock*& block : impl.blocks) {
    SerializeOwned(block, serializer);
    if (!serializer.IsValid()) return;
  }
  Serialize(impl.sourceSize, serializer);
  Serialize(impl.targetSize, serializer);
}

Diff* CreateNew(Diff*, Serializer&) { return new DiffImpl(); }

void DirectBlock::Apply(uchar*& cursor, const Array<uchar>&) const {
  if (bytes.empty()) return;
  std::memcpy(cursor, bytes.data(), bytes.size());
  cursor += bytes.size();
}

void IndirectBlock::Apply(uchar*& cursor, const Array<uchar>& source) const {
  if (length == 0) return;
  std::memcpy(cursor, source.data + offset, length);
  cursor += length;
}

DiffImpl::~DiffImpl() {
  for (DiffBlock* block : blocks) delete block;
}

bool DiffImpl::IsConsistent() const {
  uint64 total = 0;
  for (const DiffBlock* block : blocks) {
    if (!block || !block->IsInside(sourceSize)) return false;
    total += block->GetLength();
  }
  return total == targetSize;
}

Array<uchar>* DiffImpl::Apply(const Array<uchar>& source) const {
  if (source.size != sourceSize || !IsConsistent()) return nullptr;
  // One allocation, left uninitialised: the blocks cover every byte.
  Array<uchar>* output = new Array<uchar>(Array<uchar>::Uninitialised(targetSize));
  Platform::AdviseLargePages(output->data, output->size);
  uchar* cursor = output->data;
  for (const DiffBlock* block : blocks) block->Apply(cursor, source);
  return output;
}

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

} // namespace

AutoPtr<Diff> CreateDiff(const Array<uchar>& source, const Array<uchar>& target, uint blockSize) {
  // With no block the walk below would never move.
  VEX_ASSERT(blockSize > 0, "src/engine/Vex/Diff", 110);
  DiffImpl* diff = new DiffImpl(source.size, target.size);
  AutoPtr<Diff> result(diff);

  const uint64 b = blockSize, targetSize = target.size;
  const uchar* const t = target.data;
  const uchar* const s = source.data;
  uint64 literal = 0;  // the pending literal run is target[literal, p)
  {
    const DiffIndex index(s, source.size, blockSize);
    uint64 p = 0;  // the walk's position in the target
    std::vector<uint> candidates;
    uint batch = kFirstBatch;
    while (p + b < targetSize) {
      // The windows at p, p + b, ... that end before the end of the target.
      const uint count = static_cast<uint>(std::min<uint64>(batch, (targetSize - p - 1) / b));
      candidates.resize(count);
      index.FindCandidates(t + p, static_cast<std::size_t>(b), count, candidates.data());
      uint j = 0, match = 0;
      while (j < count && !index.Confirm(t + p + j * b, candidates[j], match)) ++j;
      p += j * b;
      if (j == count) {
        batch = std::min(batch * 2, kLargestBatch);
        continue;
      }
      batch = kFirstBatch;
      // The window agrees; extend the match forward as far as the bytes do.
      const uint64 length = b + CommonLength(s + match + b, t + p + b,
                                             std::min<uint64>(source.size - match, targetSize - p) - b);
      if (p > literal) diff->blocks.push_back(new DirectBlock(t + literal, static_cast<uint>(p - literal)));
      diff->blocks.push_back(new IndirectBlock(match, static_cast<uint>(length)));
      p += length;
      literal = p;
    }
  }  // the index is freed here, before the caller stores the diff
  if (targetSize > literal) diff->blocks.push_back(new DirectBlock(t + literal, static_cast<uint>(targetSize - literal)));
  return result;
}

} // namespace Vex
