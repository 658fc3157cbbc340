// Streams of locations through the pointer form, as a patch holds them: a
// count, then each location as an owning pointer (id, class id, field). The
// loaded locations are never read from or written to (a fuzzed path or
// resource name must not reach the disk), except memory locations.

#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <string>
#include <vector>

using namespace Vex;

namespace {

struct LocationList {
  std::vector<AutoPtr<Location>> locations;
};

void Serialize(LocationList& list, Serializer& serializer) {
  Serialize(list.locations, serializer);
}

// What can be observed of a location without touching the disk.
std::string Describe(const Location* location) {
  if (!location) return "null";
  std::string text = std::to_string(location->GetSerializationID()) + ":" + location->ToString();
  AutoPtr<Location> copy(location->Clone());
  VexFuzz::Check(copy.Get() && copy->ToString() == location->ToString(), "a clone differs from its location");
  if (const LocationMemory* memory = dynamic_cast<const LocationMemory*>(location)) {
    AutoPtr<Array<uchar>> bytes(memory->Read());
    VexFuzz::Check(bytes.Get() && bytes->size == memory->data.size, "a memory location reads other bytes");
    text += ":" + std::string(reinterpret_cast<const char*>(memory->data.data), memory->data.size);
  }
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  LocationMemory in(VexFuzz::ToArray(data, size));
  LocationList list;
  if (!LoadObject(list, in, 0)) return 0;

  std::vector<std::string> described;
  for (const AutoPtr<Location>& location : list.locations) described.push_back(Describe(location.Get()));

  LocationMemory out;
  SaveObject(list, out, 0);
  LocationList again;
  VexFuzz::Check(LoadObject(again, out, 0), "a saved list of locations does not load");
  VexFuzz::Check(again.locations.size() == list.locations.size(), "a saved list loads another count");
  for (std::size_t i = 0; i < again.locations.size(); ++i)
    VexFuzz::Check(Describe(again.locations[i].Get()) == described[i], "a location does not load back as saved");
  return 0;
}
