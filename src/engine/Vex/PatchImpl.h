#pragma once

// The patch's implementation, exposed so that tools can inspect a patch.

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

  std::vector<PatchEntry> entries;
  // The lengths and digests of each entry's old and new bytes, stored after
  // the patch in its stream (LoadPatchStream, SavePatchStream). Add records
  // them; Apply checks every file against them when they are present and
  // agree with the entries, and applies as without them otherwise.
  PatchDigests digests;

  // Present, one per entry, and of the lengths each diff was made for.
  bool HasUsableDigests() const;

private:
  enum EntryResult { kFailed, kWritten, kAlreadyNew };
  static EntryResult ApplyEntry(const PatchEntry& entry, const EntryDigests* checks);
};

} // namespace Vex
