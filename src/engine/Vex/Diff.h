#pragma once

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Types.h>

#include <functional>
#include <string>

namespace Vex {

class Location;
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

// The steps of the diff of a source and a target location, told as each
// begins, for progress and timing.
enum class DiffStep {
  kIndexSource,  // indexing the source (the target is not read yet)
  kReadTarget,   // reading the target
  kMatch         // matching the target's blocks
};

// The same diff as CreateDiff of the source and the target location's bytes,
// made with as little in memory at once as those allow: the source is
// indexed before the target is read, and a target that begins as the source
// does and differs at most in its last block needs no index at all (a file
// is read only as far as it agrees with the source to tell). Null when the
// target cannot be read (the location logs why). targetBytes, when given,
// receives the target's bytes; onStep, when given, hears each step begin.
AutoPtr<Diff> CreateDiff(const Array<uchar>& source, const Location& target, uint blockSize,
                         const std::function<void(DiffStep)>& onStep = nullptr, Array<uchar>* targetBytes = nullptr);

// The figures of a diff, for tools that show one.
struct DiffSummary {
  uint sourceSize = 0;   // the length of the source it applies to
  uint targetSize = 0;   // the length of what it rebuilds
  uint blocks = 0;
  uint copiedRuns = 0;   // blocks that copy a run of the source
  uint literalRuns = 0;  // blocks that carry their bytes
  uint64 copiedBytes = 0;
  uint64 literalBytes = 0;
};
DiffSummary Summarize(const Diff& diff);

// True when the diff's blocks add up to its target's length and all lie
// inside a source of its length: Apply refuses a diff that is not (a loaded
// diff may be corrupt).
bool IsConsistent(const Diff& diff);

// The stored form (block class ids and layout in docs/diff.md). Diff has a
// single implementation, so no class id is stored: CreateNew reads nothing
// and makes an empty diff. Loading replaces the diff's blocks; a corrupt
// stream leaves the loader invalid and a diff that Apply refuses.
void Serialize(Diff& diff, Serializer& serializer);
Diff* CreateNew(Diff*, Serializer& serializer);

// A stream of version 0 holding one diff through the pointer form, as
// `vex-patch diff` writes it. Loading fails, with the reason in error, when
// the location cannot be read, is no such stream, ends or breaks off inside
// the diff, holds no diff, or holds one that is not consistent.
bool LoadDiffStream(AutoPtr<Diff>& diff, const Location& location, std::string& error);
// Writes the stream; false when the location's write fails. size receives
// the stream's length (the saver's whole buffer). onSaved, when given, is
// called once the stream is made in memory, before it is written.
bool SaveDiffStream(AutoPtr<Diff>& diff, const Location& location, uint& size,
                    const std::function<void()>& onSaved = nullptr);

} // namespace Vex
