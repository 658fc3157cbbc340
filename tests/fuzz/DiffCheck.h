#pragma once

// Shared by the diff and patch harnesses: applies a loaded diff in memory to
// a made-up source of the length it asks for, within a budget, and checks
// what Apply promises.

#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/DiffImpl.h>

#include <cstddef>

namespace VexFuzz {

// Applying a valid diff allocates its target's size, which a corrupt stream
// chooses freely: diffs whose source or target exceed this are not applied.
inline std::size_t DiffApplyCap(std::size_t inputSize) { return 16 * inputSize + (64u << 10); }

// A source of the given length whose bytes depend on their position.
inline Vex::Array<Vex::uchar> MadeUpSource(Vex::uint size) {
  Vex::Array<Vex::uchar> source(size);
  for (Vex::uint i = 0; i < size; ++i) source.data[i] = static_cast<Vex::uchar>(i * 131u + (i >> 8));
  return source;
}

// Applies the diff to a source of its length (and to one a byte longer,
// which it must refuse); returns the output's length, or -1 when skipped or
// refused.
inline long long ApplyInMemory(const Vex::Diff& diff, std::size_t inputSize) {
  const Vex::DiffImpl& impl = static_cast<const Vex::DiffImpl&>(diff);
  const std::size_t cap = DiffApplyCap(inputSize);
  if (impl.sourceSize > cap || impl.targetSize > cap) return -1;
  const Vex::Array<Vex::uchar> source = MadeUpSource(impl.sourceSize);
  Vex::AutoPtr<Vex::Array<Vex::uchar>> output(diff.Apply(source));
  if (!output) {
    Check(!impl.IsConsistent(), "a consistent diff refuses a source of its length");
    return -1;
  }
  Check(impl.IsConsistent(), "an inconsistent diff is applied");
  Check(output->size == impl.targetSize, "a diff's output has another length than its target");
  const Vex::Array<Vex::uchar> longer = MadeUpSource(impl.sourceSize + 1);
  Vex::AutoPtr<Vex::Array<Vex::uchar>> refused(diff.Apply(longer));
  Check(!refused, "a diff accepts a source of another length");
  return output->size;
}

} // namespace VexFuzz
