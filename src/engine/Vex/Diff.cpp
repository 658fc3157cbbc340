#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/Platform/Platform.h>

#include <cstring>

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

bool IsConsistent(const Diff& diff) { return static_cast<const DiffImpl&>(diff).IsConsistent(); }

DiffSummary Summarize(const Diff& diff) {
  const DiffImpl& impl = static_cast<const DiffImpl&>(diff);
  DiffSummary summary;
  summary.sourceSize = impl.sourceSize;
  summary.targetSize = impl.targetSize;
  summary.blocks = static_cast<uint>(impl.blocks.size());
  for (const DiffBlock* block : impl.blocks) {
    if (const DirectBlock* direct = dynamic_cast<const DirectBlock*>(block)) {
      ++summary.literalRuns;
      summary.literalBytes += direct->bytes.size();
    } else if (const IndirectBlock* indirect = dynamic_cast<const IndirectBlock*>(block)) {
      ++summary.copiedRuns;
      summary.copiedBytes += indirect->length;
    }
  }
  return summary;
}

} // namespace Vex
