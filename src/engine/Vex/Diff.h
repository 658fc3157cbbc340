#pragma once

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Types.h>

namespace Vex {

class Serializer;

// Turns one byte array (the source, an old version of a file) into another
// (the target, the new version). Nothing in a diff checks the source's
// content: the only guard is its exact length.
class Diff {
public:
  virtual ~Diff();
  // The target rebuilt from the source, owned by the caller; null when the
  // source's length differs from the one the diff was made from, or when the
  // diff is corrupt (its blocks do not add up to the target's length, or one
  // of them refers to bytes outside the source).
  virtual Array<uchar>* Apply(const Array<uchar>& source) const = 0;
};

// Builds the diff that turns source into target by matching blocks of
// blockSize bytes (at least 1; 0 is a broken invariant and ends the process
// through VEX_ASSERT_FAILURE). The output depends only on the three
// arguments: see docs/diff.md for the exact rules of the search.
AutoPtr<Diff> CreateDiff(const Array<uchar>& source, const Array<uchar>& target, uint blockSize);

// The stored form (see DiffImpl.h). Diff has a single implementation, so no
// class id is stored: CreateNew reads nothing and makes an empty diff.
// Loading replaces the diff's blocks; a corrupt stream leaves the loader
// invalid and a diff that Apply refuses.
void Serialize(Diff& diff, Serializer& serializer);
Diff* CreateNew(Diff*, Serializer& serializer);

} // namespace Vex
