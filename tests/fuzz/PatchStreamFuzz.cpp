// A patch stream of arbitrary bytes, loaded as the updater loads its image
// (the patch, then its digests). Every loaded diff is applied in memory to a
// made-up source; a patch whose entries are all memory locations is applied
// as a whole (nothing else is ever read or written: fuzzed paths and
// resource names must not reach the disk). What loads saves and loads back.

#include "DiffCheck.h"
#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>
#include <Vex/ProgramLog.h>

#include <string>

using namespace Vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  LocationMemory in(VexFuzz::ToArray(data, size));
  AutoPtr<Patch> patch;
  // A stream may hold a null patch (the updater's access then ends in an
  // assertion, as it should).
  if (!LoadPatchStream(patch, in, 0) || !patch) return 0;
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  bool inMemory = true;
  for (const PatchEntry& entry : impl.entries) {
    VexFuzz::Check(entry.location.Get() && entry.diff.Get(), "a loaded entry lacks its location or diff");
    VexFuzz::ApplyInMemory(*entry.diff, size);
    if (!dynamic_cast<const LocationMemory*>(entry.location.Get())) inMemory = false;
  }
  VexFuzz::Check(impl.digests.IsPresent() || impl.digests.entries.empty(), "absent digests hold entries");

  LocationMemory out;
  SavePatchStream(patch, out, 0);
  AutoPtr<Patch> again;
  VexFuzz::Check(LoadPatchStream(again, out, 0) && again.Get(), "a saved patch does not load");
  const PatchImpl& copy = static_cast<const PatchImpl&>(*again);
  VexFuzz::Check(copy.entries.size() == impl.entries.size(), "a saved patch loads another entry count");
  VexFuzz::Check(copy.digests.IsPresent() == impl.digests.IsPresent() &&
                     copy.digests.entries.size() == impl.digests.entries.size(),
                 "a patch's digests do not load back");
  for (std::size_t i = 0; i < copy.entries.size(); ++i)
    VexFuzz::Check(copy.entries[i].location->ToString() == impl.entries[i].location->ToString(),
                   "an entry's location does not load back");

  // Memory locations hold at most the input's bytes, so applying stays small.
  if (inMemory && !impl.entries.empty()) patch->Apply();
  return 0;
}
