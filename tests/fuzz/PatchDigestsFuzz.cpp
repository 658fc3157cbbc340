// The digests block over arbitrary bytes, right after a stream's version (as
// it follows a patch). Reading it must never make the loader invalid, and
// digests read whole must save and read back equal.

#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/PatchDigests.h>
#include <Vex/Serializer.h>

using namespace Vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 8);
  LocationMemory in(VexFuzz::ToArray(data, size));
  AutoPtr<Serializer> loader(CreateLoader(in));
  if (!loader->IsValid()) return 0;
  PatchDigests digests;
  Serialize(digests, *loader);
  VexFuzz::Check(loader->IsValid(), "reading digests made the loader invalid");
  VexFuzz::Check(digests.IsPresent() || digests.entries.empty(), "digests that are not present hold entries");
  if (!digests.IsPresent()) return 0;

  LocationMemory out;
  {
    AutoPtr<Serializer> saver(CreateSaver(out, 0));
    Serialize(digests, *saver);
  }
  AutoPtr<Serializer> again(CreateLoader(out));
  PatchDigests copy;
  Serialize(copy, *again);
  VexFuzz::Check(copy.IsPresent() && copy.entries.size() == digests.entries.size(), "digests do not read back");
  for (std::size_t i = 0; i < copy.entries.size(); ++i)
    VexFuzz::Check(copy.entries[i].oldBytes == digests.entries[i].oldBytes &&
                       copy.entries[i].newBytes == digests.entries[i].newBytes,
                   "an entry's digests do not read back");
  return 0;
}
