/*
 * Rebuilds a target by letting the blocks write in order through one shared cursor, once the
 * lengths and source ranges have been checked. The rest manages the memory of those blocks. Blocks
 * lie in chunks of raw memory or in allocations of their own, so teardown asks the store which
 * kind each one is. The chunks go only after every block has been destroyed.
 */
#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/Platform/Platform.h>

#include <algorithm>
#include <cstring>
#include <functional>

// Applying a diff, and the figures of one.

namespace Vex {

Diff::~Diff() {}
DiffBlock::~DiffBlock() {}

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

BlockStore::~BlockStore() { Clear(); }

void BlockStore::NewChunk(std::size_t atLeast) {
  // A block larger than nextSize gets a chunk of exactly its size. Otherwise sizes double from
  // 16384 (16384, 32768, ...) up to 2 MiB.
  const std::size_t size = std::max(atLeast, nextSize);
  nextSize = std::min<std::size_t>(nextSize * 2, 1u << 21);
  uchar* begin = static_cast<uchar*>(::operator new(size));
  const Chunk chunk = {begin, begin + size};
  // Kept sorted by address, because Holds searches the chunks by bisection.
  chunks.insert(std::upper_bound(chunks.begin(), chunks.end(), chunk,
                                 [](const Chunk& a, const Chunk& b) { return std::less<const uchar*>()(a.begin, b.begin); }),
                chunk);
  at = begin;
  end = begin + size;
}

bool BlockStore::Holds(const DiffBlock* block, std::size_t& chunk) const {
  const uchar* address = reinterpret_cast<const uchar*>(block);
  // Chunks are separate allocations, and std::less orders such pointers where a plain < need not.
  const std::less<const uchar*> less;
  auto inside = [&](std::size_t k) { return !less(address, chunks[k].begin) && less(address, chunks[k].end); };
  if (chunk < chunks.size() && inside(chunk)) return true;
  // The last chunk that begins at or before the block.
  std::vector<Chunk>::const_iterator after = std::upper_bound(
      chunks.begin(), chunks.end(), address, [&](const uchar* a, const Chunk& c) { return less(a, c.begin); });
  if (after == chunks.begin()) return false;
  chunk = static_cast<std::size_t>(after - chunks.begin()) - 1;
  return inside(chunk);
}

void BlockStore::Clear() {
  for (const Chunk& chunk : chunks) ::operator delete(chunk.begin);
  chunks.clear();
  at = end = nullptr;
}

DiffImpl::~DiffImpl() { DestroyBlocks(); }

void DiffImpl::DestroyBlocks() {
  std::size_t chunk = 0;
  for (DiffBlock* block : blocks) {
    // Add appends a null before it makes the block, so a throwing constructor leaves one here.
    if (!block) continue;
    if (store.Holds(block, chunk))
      block->~DiffBlock();
    else
      delete block;
  }
  // Clear runs no destructors, so it has to come after the loop.
  blocks.clear();
  store.Clear();
}

bool DiffImpl::IsConsistent() const {
  // Summed in 64 bits: two lengths of 2^31 would wrap to 0 in 32 and could pass for an empty
  // target.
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
  // The consistency check guarantees that the cursor ends exactly at the end of the output.
  uchar* cursor = output->data;
  for (const DiffBlock* block : blocks) block->Apply(cursor, source);
  return output;
}

bool IsConsistent(const Diff& diff) { return static_cast<const DiffImpl&>(diff).IsConsistent(); }

DiffSummary Summarize(const Diff& diff) {
  const DiffImpl& impl = static_cast<const DiffImpl&>(diff);
  DiffSummary summary;
  summary.sourceSize = impl.sourceSize;
  summary.targetSize = impl.targetSize;
  summary.blocks = static_cast<uint>(impl.blocks.size());
  for (const DiffBlock* block : impl.blocks) {
    // A null still counts in summary.blocks, but in neither kind of run.
    if (!block) continue;
    const uint id = block->GetSerializationID();
    if (id == DirectBlock::kSerializationID) {
      ++summary.literalRuns;
      summary.literalBytes += block->GetLength();
    } else if (id == IndirectBlock::kSerializationID) {
      ++summary.copiedRuns;
      summary.copiedBytes += block->GetLength();
    }
  }
  return summary;
}

} // namespace Vex
