// A stream holding one diff through the pointer form (what `vex-patch diff`
// writes and a patch carries per entry): load it, apply what loaded to a
// made-up source in memory, and check that it saves and loads back.

#include "DiffCheck.h"
#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

using namespace Vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  LocationMemory in(VexFuzz::ToArray(data, size));
  AutoPtr<Diff> diff;
  // What a failed load leaves behind is only destroyed, never used.
  if (!LoadObject(diff, in, 0) || !diff) return 0;
  const long long applied = VexFuzz::ApplyInMemory(*diff, size);

  LocationMemory out;
  SaveObject(diff, out, 0);
  AutoPtr<Diff> again;
  VexFuzz::Check(LoadObject(again, out, 0) && again, "a saved diff does not load");
  const DiffImpl& a = static_cast<const DiffImpl&>(*diff);
  const DiffImpl& b = static_cast<const DiffImpl&>(*again);
  VexFuzz::Check(a.blocks.size() == b.blocks.size() && a.sourceSize == b.sourceSize && a.targetSize == b.targetSize,
                 "a diff does not load back as saved");
  VexFuzz::Check(VexFuzz::ApplyInMemory(*again, size) == applied, "a diff applies otherwise after saving");
  return 0;
}
