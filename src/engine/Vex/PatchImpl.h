#pragma once

// The patch's implementation, exposed so that tools can inspect a patch.

#include <Vex/AutoPtr.h>
#include <Vex/Diff.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>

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

private:
  static bool ApplyEntry(PatchEntry& entry);
};

} // namespace Vex
