#pragma once

// Internal: the patch's implementation. Programs look into a patch through
// the free functions of Patch.h.

#include <Vex/AutoPtr.h>
#include <Vex/Diff.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchDigests.h>

#include <vector>

namespace Vex {

struct PatchEntry {
  AutoPtr<Location> location; // the place whose bytes the entry replaces
  AutoPtr<Diff> diff;         // turns its old bytes into the new ones
};

class PatchImpl : public Patch {
public:
  // Block size of the diffs that Add makes.
  static const unsigned kBlockSize = 16;

  void Add(const Location& location, const Location& newVersion) override;
  bool Apply() override;
  // Apply, recording each entry's outcome when outcomes is given.
  bool ApplyEntries(std::vector<EntryOutcome>* outcomes) const;

  std::vector<PatchEntry> entries;
  // The lengths and digests of each entry's old and new bytes, stored after
  // the patch in its stream (LoadPatchStream, SavePatchStream). Add records
  // them; Apply checks every file against them when they are present and
  // agree with the entries, and applies as without them otherwise.
  PatchDigests digests;

  // Present, one per entry, and of the lengths each diff was made for.
  bool HasUsableDigests() const;
};

} // namespace Vex
