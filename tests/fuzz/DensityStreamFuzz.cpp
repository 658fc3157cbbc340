// A stream holding one density tree through the pointer form: load it, and
// check that what loaded saves and loads back to the same bytes. Evaluating
// or printing is left out: a valid tree that shares nodes deeply costs time
// per path through it, not per node.

#include "FuzzSupport.h"

#include <Vex/Density.h>
#include <Vex/Location.h>
#include <Vex/Reference.h>
#include <Vex/Serializer.h>

using namespace Vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  LocationMemory in(VexFuzz::ToArray(data, size));
  Reference<Density> tree;
  if (!LoadObject(tree, in, 0) || !tree) return 0;

  LocationMemory out;
  SaveObject(tree, out, 0);
  Reference<Density> again;
  VexFuzz::Check(LoadObject(again, out, 0) && again, "a saved density tree does not load");
  LocationMemory outAgain;
  SaveObject(again, outAgain, 0);
  VexFuzz::Check(out.data == outAgain.data, "a density tree does not load back as saved");
  return 0;
}
