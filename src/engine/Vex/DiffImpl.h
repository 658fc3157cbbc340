#pragma once

// Internal: the inside of a diff, its blocks in output order and the sizes it
// was made for. Programs look into a diff through Summarize (Diff.h).
//
// Stored form (every number in the serializer's compact form): the block
// count, each block through the pointer form, then sourceSize, then
// targetSize. Block class ids (part of the file format, never renumbered):
//   0 DirectBlock    byte count, then the bytes
//   1 IndirectBlock  offset, then length

#include <Vex/ClassRegistry.h>
#include <Vex/Diff.h>

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace Vex {

// One run of the output: literal bytes or a run of the source.
class DiffBlock : public RegisteredBase<DiffBlock> {
public:
  virtual ~DiffBlock();
  virtual uint GetSerializationID() const = 0;
  virtual void OnSerialize(Serializer& serializer) = 0;
  // Copies the block's bytes to the cursor and advances it by GetLength().
  // The caller has checked IsInside() for the source.
  virtual void Apply(uchar*& cursor, const Array<uchar>& source) const = 0;
  // The number of bytes the block writes.
  virtual uint GetLength() const = 0;
  // False when the block would read outside a source of sourceSize bytes.
  virtual bool IsInside(uint sourceSize) const = 0;
};

// Literal bytes carried in the diff.
class DirectBlock : public DiffBlock {
public:
  DirectBlock() {}
  DirectBlock(const uchar* data, uint count) : bytes(data, data + count) {}

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;

  void Apply(uchar*& cursor, const Array<uchar>& source) const override;
  uint GetLength() const override { return static_cast<uint>(bytes.size()); }
  bool IsInside(uint) const override { return true; }

  std::vector<uchar> bytes;
};

// The `length` bytes of the source from `offset` on.
class IndirectBlock : public DiffBlock {
public:
  IndirectBlock() : offset(0), length(0) {}
  IndirectBlock(uint offset, uint length) : offset(offset), length(length) {}

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;

  void Apply(uchar*& cursor, const Array<uchar>& source) const override;
  uint GetLength() const override { return length; }
  bool IsInside(uint sourceSize) const override {
    return static_cast<uint64>(offset) + length <= sourceSize;
  }

  uint offset;
  uint length;
};

// Room for the blocks of a diff that is made or loaded whole: chunks that
// the diff owns, so that a million blocks cost a few dozen allocations
// instead of a million (and as many frees).
class BlockStore {
public:
  BlockStore() = default;
  ~BlockStore();
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;

  template <class Block, class... Args>
  Block* Make(Args&&... args) {
    static_assert(alignof(Block) <= kAlignment, "blocks are aligned to 8 bytes in the store");
    const std::size_t size = (sizeof(Block) + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<std::size_t>(end - at) < size) NewChunk(size);
    Block* block = new (at) Block(std::forward<Args>(args)...);
    at += size;
    return block;
  }

  // Whether the block lies in the store (rather than being made with new).
  // chunk is where the search starts and receives where the block was found:
  // blocks made one after another share a chunk.
  bool Holds(const DiffBlock* block, std::size_t& chunk) const;
  // Frees the chunks; the blocks in them must have been destroyed.
  void Clear();

private:
  static const std::size_t kAlignment = 8;
  void NewChunk(std::size_t atLeast);

  struct Chunk {
    uchar* begin;
    uchar* end;
  };
  std::vector<Chunk> chunks;  // by address
  uchar* at = nullptr;
  uchar* end = nullptr;
  std::size_t nextSize = 16384;
};

class DiffImpl : public Diff {
public:
  DiffImpl() : sourceSize(0), targetSize(0) {}
  DiffImpl(uint sourceSize, uint targetSize) : sourceSize(sourceSize), targetSize(targetSize) {}
  ~DiffImpl() override;
  DiffImpl(const DiffImpl&) = delete;
  DiffImpl& operator=(const DiffImpl&) = delete;

  Array<uchar>* Apply(const Array<uchar>& source) const override;
  // True when the blocks' lengths add up to targetSize and every block lies
  // inside a source of sourceSize bytes (a loaded diff may be corrupt).
  bool IsConsistent() const;

  // Appends a block made in the store.
  template <class Block, class... Args>
  void Add(Args&&... args) {
    blocks.push_back(nullptr);
    blocks.back() = store.Make<Block>(std::forward<Args>(args)...);
  }
  // Destroys every block (those in the store in place, the others with
  // delete) and empties the list.
  void DestroyBlocks();

  std::vector<DiffBlock*> blocks;  // owned, in output order; made in the store or with new
  BlockStore store;
  uint sourceSize;
  uint targetSize;
};

// CreateDiff with the target walked in `parts` parts at once (0: a few per
// processor, each of a megabyte at least). The diff is the same for every
// number of parts; tests use small parts to check that it is.
AutoPtr<Diff> CreateDiffInParts(const Array<uchar>& source, const Array<uchar>& target, uint blockSize, uint parts);

} // namespace Vex
