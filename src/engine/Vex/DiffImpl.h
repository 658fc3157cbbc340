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

  std::vector<DiffBlock*> blocks;  // owned, in output order
  uint sourceSize;
  uint targetSize;
};

// CreateDiff with the target walked in `parts` parts at once (0: a few per
// processor, each of a megabyte at least). The diff is the same for every
// number of parts; tests use small parts to check that it is.
AutoPtr<Diff> CreateDiffInParts(const Array<uchar>& source, const Array<uchar>& target, uint blockSize, uint parts);

} // namespace Vex
